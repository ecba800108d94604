"""What the Python benchmarks share. bench/run puts this folder and tests/ on their path."""

import contextlib
import socket
import statistics
import struct
import tempfile
from pathlib import Path

import numpy as np

from rig import Rig
from rig.sound import RATE


def report(name, ours, reference, unit, goal):
    """Prints one row for bench/run. `goal` says what is wanted of the figures, in the form bench/run reads:
    "ratio <= 1.5", "ours <= reference + 40 ms"."""
    print("ROW", name, ours, reference, unit, goal, sep="\t", flush=True)


@contextlib.contextmanager
def fresh_rig():
    with tempfile.TemporaryDirectory(prefix="ilumerio-bench-") as folder, Rig(Path(folder)) as rig:
        yield rig


ETH_P_ALL, SO_TIMESTAMPNS = 3, 35


def wire(host):
    """A raw socket that sees every frame of the host, each with the kernel's time of arrival or departure."""
    with host.entered():
        result = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    result.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
    result.settimeout(10)
    return result


def frames(raw):
    """Yields each frame with its time in nanoseconds since the epoch."""
    while True:
        frame, [(_, _, stamp)], _, _ = raw.recvmsg(2048, 64)
        seconds, nanoseconds = struct.unpack("qq", stamp)
        yield frame, seconds * 10**9 + nanoseconds


def sipp_invite_to_ok(caller, callee, calls):
    """The median microseconds from SIPp's INVITE to its 200 on the caller's wire."""
    callee.start("sipp", "-sn", "uas", "-i", callee.address, "-p", 5060, "-nostdin")
    callee.wait_for_port(5060, "udp")
    times = []
    with wire(caller) as raw:
        caller.start("sipp", "-sn", "uac", "-i", caller.address, "-r", 100, "-l", 1, "-m", calls, "-nostdin",
                     callee.address)
        for frame, now in frames(raw):
            if b"INVITE sip:" in frame:
                start = now
            elif b"SIP/2.0 200" in frame and b"1 INVITE" in frame:
                times.append((now - start) / 1000)
                if len(times) == calls:
                    break
    return statistics.median(times)


def add_meter(server):
    """One stereo sink keeps both ends on one clock: its left channel is the mouth, and its right one the ear."""
    server.pactl("load-module", "module-null-sink", "norewinds=1", "rate=48000", "sink_name=meter")
    mono = ["channels=1", "channel_map=mono", "remix=no"]
    server.pactl("load-module", "module-remap-source", "master=meter.monitor", "master_channel_map=front-left",
                 "source_name=mouth", "source_properties=device.description=Mouth", *mono)
    server.pactl("load-module", "module-remap-sink", "master=meter", "master_channel_map=front-right", "sink_name=ear",
                 "sink_properties=device.description=Ear", *mono)


def delay_ms(server, spoken):
    """From the mouth to the ear, the median over five of six sentences played one after the other."""
    left_only = np.stack([np.tile(spoken, 6), np.zeros(6 * len(spoken), np.int16)], axis=1)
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
