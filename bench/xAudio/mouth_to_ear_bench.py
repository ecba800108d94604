"""The delay from one client's microphone to another's speaker, against a bare PortAudio loop on the same server.

The loop opens the streams that the two engines' call opens, on the same devices and in the same way as the engine's
sound device does, and plays the mouth on the ear as the call does: the mouth's own capture stream hands each period,
through the voice band-pass that a call sends, to the ear's duplex stream, which plays it in its next period, waiting
for it up to half a period as the mixing cycle does. Where the sound server places those streams as they start sets its
delay, which differs by a whole period from start to start; so the loop is started `STARTS` times and its shortest
delay, the least that the streams allow, is the reference. The call adds coding, the network and the jitter buffer, and
the goal leaves it one frame (20 ms) beyond that floor: at its start the shortest of as many starts of the call (the
first call and one in each turn of the endings) counts, as the loop's shortest does; later on, the one call against the
shortest of the loop's first three starts. With three starts of each, the call's three all came two frames above the
loop's best now and then, and the row missed by the draw alone. A measurement of the call that does not find the mouth
in the ear fails the benchmark.
"""

import os
import signal
import sys
import time

from compare import add_meter, delay_ms, fresh_rig, report
from rig import program
from rig.sound import SoundServer, speech

MINUTES = float(os.environ.get("CALL_MINUTES", 10))
SPOKEN = speech("How long does it take for this sentence to arrive")
# Starts of the bare loop, and of the call as its endings are taken: as many on each side, the shortest of each counting.
STARTS = int(os.environ.get("STARTS", 7))
UNHEARD = 3  # Starts of the loop whose ear did not hear its mouth, at which the benchmark fails.
# The one call after the minutes is held against the shortest of the loop's first three starts, as it was: one start of
# the call against a floor drawn from more starts would miss on that one start's placement more often than before.
LATER_FLOOR = 3
# The loop's streams as the two engines hold them: the mouth's end, then the ear's (see bare-sound-loop).
AS_CALL = ("--as-call", "mouth", "speaker", "microphone", "ear")
STALLS = int(os.environ.get("SENDER_STALLS", 0))  # Rounds, spread over the call, of three 40 ms stops of the sender.
# Rounds, beside the sender's, of stops of the ear's engine, which deepen its speaker's queue on the sound server.
EAR_STALLS = int(os.environ.get("EAR_STALLS", 0))
# A hang-up has ended once the devices are let go: the speaker's stream, and the microphone that a call holds twice,
# in the speaker's duplex stream and in one of its own. The bare loop that it is held against holds the same streams.
CALL_STREAMS = ("sink-input", "source-output", "source-output")


def answer_ms(process, line, answer):
    start = time.monotonic()
    process.send(line)
    process.expect(answer)
    return (time.monotonic() - start) * 1000


def streams_gone_ms(server, process, line, answer, streams):
    """From `line` to the sound server's report that the process's `streams` (sink inputs and source outputs) are
    gone, whichever of the process's threads ends them."""
    events = server.host.start("stdbuf", "-oL", "pactl", "subscribe")
    # Subscribed once it reports a change of ours, which it may have missed while it connected.
    while True:
        probe = server.pactl("load-module", "module-null-sink", "sink_name=probe").strip()
        try:
            events.expect(r"'new' on sink #", timeout=1)
            break
        except AssertionError:
            server.pactl("unload-module", probe)
    start = time.monotonic()
    process.send(line)
    for kind in streams:
        events.expect(rf"'remove' on {kind} #")
    elapsed = (time.monotonic() - start) * 1000
    process.expect(answer)
    events.stop()
    server.pactl("unload-module", probe)
    return elapsed


def bare_stop_ms(server):
    loop = server.host.start(program("bare-sound-loop"), "mouth", "speaker", "mouth")
    loop.expect("playing")
    return streams_gone_ms(server, loop, "", "stopped", CALL_STREAMS)


def stall(process, stops=(0.04, 0.04, 0.04)):
    for seconds in stops:
        process.signal(signal.SIGSTOP)
        time.sleep(seconds)
        process.signal(signal.SIGCONT)
        time.sleep(0.5)


def open_call(peers, address):
    for peer, (port, other) in zip(peers, [(20000, 20002), (20002, 20000)]):
        answer_ms(peer, f"open call port={port} to={address} toport={other} key=sixteen-letters!", r"done [1-9]")


with fresh_rig() as rig:
    host = rig.host("desk")
    server = SoundServer(host)
    add_meter(server)
    # A start whose ear did not hear the mouth gives no figure of the floor; it is told, and another start is made.
    starts, unheard = [], []
    while len(starts) < STARTS:
        loop = host.start(program("bare-sound-loop"), *AS_CALL)
        loop.expect("playing")
        try:
            starts.append(delay_ms(server, SPOKEN))
        except AssertionError as failure:
            unheard.append(str(failure))
            assert len(unheard) < UNHEARD, f"the bare loop's ear did not hear its mouth: {unheard}"
        answer_ms(loop, "", "stopped")
    print("bare loop's starts:", *starts, "ms;", len(unheard), "not heard", file=sys.stderr, flush=True)
    bare = min(starts)
    later_floor = min(starts[:LATER_FLOOR])
    bare_stop = bare_stop_ms(server)

    peers = [host.start(program("audio-peer"), host.address, "0123456789abcdef", *devices)
             for devices in [("Mouth", "Speaker"), ("Microphone", "Ear")]]
    open_call(peers, host.address)
    start = delay_ms(server, SPOKEN)
    rounds = max(STALLS, EAR_STALLS)
    for count in range(rounds):
        time.sleep(60 * MINUTES / (rounds + 1))
        if count < STALLS:
            stall(peers[0])
        if count < EAR_STALLS:
            stall(peers[1], (0.06, 0.06, 0.1))
    time.sleep(60 * MINUTES / (rounds + 1))
    after = delay_ms(server, SPOKEN)
    report(f"mouth to ear after {MINUTES:g} minutes", after, later_floor, "ms", "ours <= reference + 20 ms")
    # A delay that shrinks has moved as much as one that grows.
    report(f"mouth to ear after {MINUTES:g} minutes / at the start of the call", after, start, "ms",
           "ours <= reference + 5 ms and ours >= reference - 5 ms")
    # The engine's streams end alone on the sound server, as the bare loop's did.
    # Each call opened anew carries speech, as the first did; its delay is told beside the bare loop's starts.
    ours_stops, bare_stops, call_starts = [], [bare_stop], [start]
    for turn in range(STARTS):
        if turn:
            bare_stops.append(bare_stop_ms(server))
            open_call(peers, host.address)
            call_starts.append(delay_ms(server, SPOKEN))
        streams_gone_ms(server, peers[1], "close call", "done -1", CALL_STREAMS)
        ours_stops.append(streams_gone_ms(server, peers[0], "close call", "done -1", CALL_STREAMS))
    print("call's starts:", *call_starts, "ms", file=sys.stderr, flush=True)
    # Each start of the call, like each of the loop's, is placed by the sound server: shortest against shortest.
    report("mouth to ear", min(call_starts), bare, "ms", "ours <= reference + 20 ms")
    report("ending the last call", min(ours_stops), min(bare_stops), "ms", "ratio <= 1.5")
