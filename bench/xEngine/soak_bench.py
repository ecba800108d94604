"""Endurance of two whole engines with the service: many calls, many sign-ins and one long call leave them as they were.

The figures of each engine's process, read from /proc while both are signed in and idle, compare the end (ours) with
the start (reference). The start follows one call, so that what the first call sets up for good is in both. The voice
delay is that of the mouth-to-ear benchmark, from Ann's microphone to Bob's speaker on one sound server. Each call
settles on one of two delays a frame (20 ms) apart, by where the periods of the two devices fall, so only more than
that is a change.

bench/run soak runs the full counts. For a short trial: tests/rig/isolate bench/xEngine/soak_bench.py CALLS SIGN_INS
MINUTES, with bench/ and tests/ on PYTHONPATH.
"""

import os
import sys
import time
from pathlib import Path

from compare import add_meter, delay_ms, fresh_rig, report
from rig import wait_until
from rig.engines import Engine, befriend
from rig.service import Service
from rig.sound import SoundServer, speech

COUNTS = sys.argv[1:] + ["1000", "200", "30"][len(sys.argv) - 1:]
CALLS, SIGN_INS, MINUTES = int(COUNTS[0]), int(COUNTS[1]), float(COUNTS[2])
SPOKEN = speech("How long does it take for this sentence to arrive")
DEVICES = {"ann": ("Mouth", "Speaker"), "bob": ("Microphone", "Ear")}
SETTLING = 30  # Seconds for threads and descriptors that end a little after the call or session that had them.


def resources(engine):
    """Threads, open descriptors and resident memory in MiB."""
    proc = f"/proc/{engine.process.pid}"
    status = dict(line.split(":", 1) for line in open(f"{proc}/status"))
    return len(os.listdir(f"{proc}/task")), len(os.listdir(f"{proc}/fd")), int(status["VmRSS"].split()[0]) / 1024


def settled(engines, before=None):
    """The figures once threads and descriptors have come down to `before`, or have stayed put for a second."""
    last = {}

    def steady():
        now = {engine.name: resources(engine) for engine in engines}
        counts = {name: figures[:2] for name, figures in now.items()}
        done = (all(counts[name] <= before[name][:2] for name in counts) if before
                else counts == {name: figures[:2] for name, figures in last.items()})
        last.update(now)
        return done

    try:
        wait_until(steady, "threads and descriptors to settle", timeout=SETTLING, interval=1)
    except AssertionError:
        pass  # The figures then show what stayed.
    return last


def progress(what, engines, start):
    """A line on standard error for each stage, so that a long run shows where it is and how the figures move."""
    figures = "; ".join(f"{engine.name} {threads} threads, {descriptors} descriptors, {memory:.1f} MiB"
                        for engine in engines for threads, descriptors, memory in [resources(engine)])
    print(f"{time.monotonic() - start:6.0f} s  {what}: {figures}", file=sys.stderr, flush=True)


def sign_in(engine):
    mic, speaker = DEVICES[engine.name]
    engine.send("DEVICES", mic=mic, speaker=speaker)
    return engine.sign_in()


def playing(engine):
    """Whether the call's sound device has begun its periods."""
    tasks = f"/proc/{engine.process.pid}/task"
    for task in os.listdir(tasks):
        try:
            if Path(f"{tasks}/{task}/comm").read_text() == "Sound\n":
                return True
        except (FileNotFoundError, ProcessLookupError):
            pass  # The thread has ended since, before or while its name was read.
    return False


def connect(caller, callee, callid):
    caller.send("PLACECALL", sipid=callee.name, callid=callid)
    callee.expect("session", 2, callid)
    callee.send("ACCEPTCALL", callid=callid)
    caller.expect("session", 1, callid)
    wait_until(lambda: playing(caller) and playing(callee), "the sound of the call")


def hang_up(engine, other, callid):
    engine.send("ENDCALL", callid=callid)
    for side in (engine, other):
        side.expect("session", 0, callid)
        side.process.forget()


with fresh_rig() as rig:
    service = Service(rig.host("service"))
    ann_host, bob_host = rig.host("ann"), rig.host("bob")
    sound = SoundServer(ann_host)
    sound.lend(bob_host)
    add_meter(sound)
    ann, bob = (sign_in(Engine(host, service)) for host in (ann_host, bob_host))
    befriend(ann, bob)

    connect(ann, bob, "first")
    delay_before = delay_ms(sound, SPOKEN)
    hang_up(ann, bob, "first")
    before = settled((ann, bob))
    start = time.monotonic()

    progress("start", (ann, bob), start)
    for number in range(1, CALLS + 1):
        caller, callee = (ann, bob) if number % 2 else (bob, ann)
        connect(caller, callee, f"call{number}")
        hang_up(*((caller, callee) if number % 3 else (callee, caller)), f"call{number}")
        if number % 100 == 0 or number == CALLS:
            progress(f"{number} calls", (ann, bob), start)

    for number in range(1, SIGN_INS + 1):
        # Each goes and comes back while the other stays, who hears of the new address only from the returning one.
        for engine, other in ((ann, bob), (bob, ann)):
            engine.send("SIGNOUT")
            other.expect("presence", engine.name, "Offline")
            engine.expect("signed-out")
            engine.restart()
            sign_in(engine).load_contacts([other.peer])
            engine.expect("presence", other.name, "Online")
            other.expect("presence", engine.name, "Online")
            for side in (engine, other):
                side.process.forget()
        if number % 20 == 0 or number == SIGN_INS:
            progress(f"{number} sign-ins", (ann, bob), start)

    held = time.monotonic()
    connect(ann, bob, "long")
    delay_long = delay_ms(sound, SPOKEN)
    time.sleep(max(0.0, held + 60 * MINUTES - time.monotonic()))
    delay_after = delay_ms(sound, SPOKEN)
    hang_up(ann, bob, "long")
    after = settled((ann, bob), before)
    progress("end", (ann, bob), start)

    for engine in (ann, bob):
        (threads, descriptors, memory), (threads_then, descriptors_then, memory_then) = after[engine.name], before[engine.name]
        report(f"soak: threads of {engine.name}, after / before", threads, threads_then, "", "ratio = 1")
        report(f"soak: descriptors of {engine.name}, after / before", descriptors, descriptors_then, "", "ratio = 1")
        report(f"soak: resident memory of {engine.name}, after / before", memory, memory_then, "MiB", "ratio <= 1.1")
    report("soak: mouth to ear at the start of the last call / of the first", delay_long, delay_before, "ms",
           "ours <= reference + 20")
    report(f"soak: mouth to ear after {MINUTES:g} minutes in that call / in the first", delay_after, delay_before,
           "ms", "ours <= reference + 20")
    # A delay that shrinks has moved as much as one that grows.
    report(f"soak: mouth to ear after {MINUTES:g} minutes in the last call / at its start", delay_after, delay_long,
           "ms", "ours <= reference + 5 ms and ours >= reference - 5 ms")
    ann.quit()
    bob.quit()
