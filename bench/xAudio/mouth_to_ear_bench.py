"""The delay from one client's microphone to another's speaker, against a bare PortAudio loop on the same server.

The loop opens the same two devices in the same way as the engine's sound device does, and plays the mouth on the
ear. Beyond what the loop has, the call path holds each frame once more, in the receiving engine from its arrival
to that engine's next period: so the goal is at most one frame (20 ms) more. A measurement that does not find the
mouth in the ear fails the benchmark.
"""

import os
import signal
import time

from compare import add_meter, delay_ms, fresh_rig, report
from rig import program
from rig.sound import SoundServer, speech

MINUTES = float(os.environ.get("CALL_MINUTES", 10))
SPOKEN = speech("How long does it take for this sentence to arrive")
ENDINGS = 3  # Of a call and of the bare loop, by turns, the shortest of each counting.
STALLS = int(os.environ.get("SENDER_STALLS", 0))  # Rounds, spread over the call, of three 40 ms stops of the sender.


def answer_ms(process, line, answer):
    start = time.monotonic()
    process.send(line)
    process.expect(answer)
    return (time.monotonic() - start) * 1000


def bare_stop_ms(host):
    loop = host.start(program("bare-sound-loop"), "mouth", "ear")
    loop.expect("playing")
    return answer_ms(loop, "", "stopped")


def stall(process):
    for _ in range(3):
        process.signal(signal.SIGSTOP)
        time.sleep(0.04)
        process.signal(signal.SIGCONT)
        time.sleep(0.5)


def open_call(peers, address):
    for peer, (port, other) in zip(peers, [(20000, 20002), (20002, 20000)]):
        answer_ms(peer, f"open call port={port} to={address} toport={other} key=sixteen-letters!", r"done [1-9]")


with fresh_rig() as rig:
    host = rig.host("desk")
    server = SoundServer(host)
    add_meter(server)
    loop = host.start(program("bare-sound-loop"), "mouth", "ear")
    loop.expect("playing")
    bare = delay_ms(server, SPOKEN)
    bare_stop = answer_ms(loop, "", "stopped")

    peers = [host.start(program("audio-peer"), host.address, "0123456789abcdef", *devices)
             for devices in [("Mouth", "Speaker"), ("Microphone", "Ear")]]
    open_call(peers, host.address)
    start = delay_ms(server, SPOKEN)
    report("mouth to ear", start, bare, "ms", "ours <= reference + 20 ms")
    for _ in range(STALLS):
        time.sleep(60 * MINUTES / (STALLS + 1))
        stall(peers[0])
    time.sleep(60 * MINUTES / (STALLS + 1))
    after = delay_ms(server, SPOKEN)
    report(f"mouth to ear after {MINUTES:g} minutes", after, bare, "ms", "ours <= reference + 20 ms")
    # A delay that shrinks has moved as much as one that grows.
    report(f"mouth to ear after {MINUTES:g} minutes / at the start of the call", after, start, "ms",
           "ours <= reference + 5 ms and ours >= reference - 5 ms")
    # The engine's stream ends alone on the sound server, as the bare loop's did.
    ours_stops, bare_stops = [], [bare_stop]
    for turn in range(ENDINGS):
        if turn:
            bare_stops.append(bare_stop_ms(host))
            open_call(peers, host.address)
            delay_ms(server, SPOKEN)  # A call that carried speech, as the first did.
        answer_ms(peers[1], "close call", "done -1")
        ours_stops.append(answer_ms(peers[0], "close call", "done -1"))
    report("ending the last call", min(ours_stops), min(bare_stops), "ms", "ratio <= 1.5")
