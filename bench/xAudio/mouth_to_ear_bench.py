"""The delay from one client's microphone to another's speaker, against a bare PortAudio loop on the same server."""

import os
import time

import numpy as np

from compare import fresh_rig, report
from rig import program
from rig.sound import RATE, SoundServer, speech

MINUTES = float(os.environ.get("CALL_MINUTES", 10))
SPOKEN = speech("How long does it take for this sentence to arrive")


def add_meter(server):
    """One stereo sink keeps both ends on one clock: its left channel is the mouth, and its right one the ear."""
    server.pactl("load-module", "module-null-sink", "norewinds=1", "rate=48000", "sink_name=meter")
    mono = ["channels=1", "channel_map=mono", "remix=no"]
    server.pactl("load-module", "module-remap-source", "master=meter.monitor", "master_channel_map=front-left",
                 "source_name=mouth", "source_properties=device.description=Mouth", *mono)
    server.pactl("load-module", "module-remap-sink", "master=meter", "master_channel_map=front-right", "sink_name=ear",
                 "sink_properties=device.description=Ear", *mono)


def delay_ms(server):
    """The median over five sentences."""
    left_only = np.stack([np.tile(SPOKEN, 6), np.zeros(6 * len(SPOKEN), np.int16)], axis=1)
    left_only.tofile(said := server.new_file())
    stereo = f"--format=s16le --channels=2 --rate={RATE} --latency-msec=100"
    recorder = server.host.start("sh", "-c", f"exec parec --device=meter.monitor {stereo} > {said}.heard")
    server.host.run("pacat", "--device=meter", *stereo.split(), said)
    recorder.stop()
    heard = np.fromfile(f"{said}.heard", np.int16)
    delays = []
    for part in np.array_split(heard[:len(heard) // 2 * 2].reshape(-1, 2), 5):
        mouth, ear = np.fft.rfft(part, 2 * len(part), axis=0).T
        delays.append(np.argmax(np.abs(np.fft.irfft(ear * mouth.conj())[:RATE])))
    return np.median(delays) * 1000 / RATE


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
    bare = delay_ms(server)
    bare_stop = answer_ms(loop, "", "stopped")

    peers = [host.start(program("audio-peer"), host.address, "0123456789abcdef", *devices)
             for devices in [("Mouth", "Speaker"), ("Microphone", "Ear")]]
    for peer, (port, other) in zip(peers, [(20000, 20002), (20002, 20000)]):
        answer_ms(peer, f"open call port={port} to={host.address} toport={other} key=sixteen-letters!", "done 1")
    report("mouth to ear", delay_ms(server), bare, "ms", "ours <= reference + 40")
    time.sleep(60 * MINUTES)
    report(f"mouth to ear after {MINUTES:g} minutes", delay_ms(server), bare, "ms", "ours <= reference + 40")
    report("ending the last call", answer_ms(peers[0], "close call", "done -1"), bare_stop, "ms", "no fixed wait")
