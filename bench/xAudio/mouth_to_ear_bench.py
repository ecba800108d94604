"""The delay from one client's microphone to another's speaker, against a bare PortAudio loop on the same server."""

import os
import time

from compare import add_meter, delay_ms, fresh_rig, report
from rig import program
from rig.sound import SoundServer, speech

MINUTES = float(os.environ.get("CALL_MINUTES", 10))
SPOKEN = speech("How long does it take for this sentence to arrive")


def answer_ms(process, line, answer):
    start = time.monotonic()
    process.send(line)
    process.expect(answer)
    return (time.monotonic() - start) * 1000


with fresh_rig() as rig:
    host = rig.host("desk")
    server = SoundServer(host)
    add_meter(server)
    loop = host.start(program("bare-sound-loop"), env={"PULSE_SOURCE": "mouth", "PULSE_SINK": "ear"})
    bare = delay_ms(server, SPOKEN)
    bare_stop = answer_ms(loop, "", "stopped")

    peers = [host.start(program("audio-peer"), host.address, "0123456789abcdef", *devices)
             for devices in [("Mouth", "Speaker"), ("Microphone", "Ear")]]
    for peer, (port, other) in zip(peers, [(20000, 20002), (20002, 20000)]):
        answer_ms(peer, f"open call port={port} to={host.address} toport={other} key=sixteen-letters!", "done 1")
    report("mouth to ear", delay_ms(server, SPOKEN), bare, "ms", "ours <= reference + 40")
    time.sleep(60 * MINUTES)
    report(f"mouth to ear after {MINUTES:g} minutes", delay_ms(server, SPOKEN), bare, "ms", "ours <= reference + 40")
    report("ending the last call", answer_ms(peers[0], "close call", "done -1"), bare_stop, "ms", "ratio <= 1.5")
