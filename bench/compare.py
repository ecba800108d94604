"""What the Python benchmarks share. bench/run puts this folder and tests/ on their path."""

import contextlib
import re
import socket
import statistics
import struct
import tempfile
import time
from pathlib import Path

from rig import Rig
from rig.sound import add_meter, delay_ms  # noqa: F401, the benchmarks take them from here

BENCH = Path(__file__).resolve().parent


def report(name, ours, reference, unit, goal, parts=()):
    """Prints one row for bench/run. `goal` says what is wanted of the figures, in the form bench/run reads:
    "ratio <= 1.5", "ours <= reference + 40 ms". `parts` are what the reference is made of, each a name and a figure in
    the same unit, which bench/run prints beneath the row."""
    print("ROW", name, ours, reference, unit, goal, sep="\t", flush=True)
    for part, figure in parts:
        print("PART", part, figure, unit, sep="\t", flush=True)


@contextlib.contextmanager
def fresh_rig():
    with tempfile.TemporaryDirectory(prefix="ilumerio-bench-") as folder, Rig(Path(folder)) as rig:
        yield rig


ETH_P_ALL, SO_TIMESTAMPNS, SO_RCVBUFFORCE, SOL_PACKET, PACKET_STATISTICS = 3, 35, 33, 263, 6
WIRE_BUFFER = 16 << 20


def wire(host):
    """A raw socket that sees every frame of the host, each with the kernel's time of arrival or departure."""
    with host.entered():
        result = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    result.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
    # Room for a few seconds of frames, so that a reader held off the processor by a loaded machine loses none.
    try:
        result.setsockopt(socket.SOL_SOCKET, SO_RCVBUFFORCE, WIRE_BUFFER)
    except PermissionError:
        result.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, WIRE_BUFFER)
    result.settimeout(10)
    return result


def dropped(raw):
    """How many frames the kernel could not give `raw` for want of room since the last call."""
    return struct.unpack("II", raw.getsockopt(SOL_PACKET, PACKET_STATISTICS, 8))[1]


def frames(raw):
    """Yields each frame with its time in nanoseconds since the epoch."""
    while True:
        frame, [(_, _, stamp)], _, _ = raw.recvmsg(2048, 64)
        seconds, nanoseconds = struct.unpack("qq", stamp)
        yield frame, seconds * 10**9 + nanoseconds


def datagram(frame):
    """The source address, the source port and the payload of a frame that carries UDP over IPv4, or None."""
    ip = frame[14:]
    if frame[12:14] != b"\x08\x00" or ip[9] != socket.IPPROTO_UDP:
        return None
    udp = ip[(ip[0] & 0x0F) * 4:]
    return socket.inet_ntoa(ip[12:16]), int.from_bytes(udp[0:2], "big"), udp[8:]


def invite_to_ok(caller, calls, place, read=lambda payload: payload, patience=5):
    """The median microseconds from each INVITE to its 200 on the caller's wire, over the `calls` that `place()` starts.
    `read` gives the SIP text of a datagram. Each 200 is timed from the last INVITE of its Call-ID. A call lost on the
    way is repeated by the parties; when neither an INVITE nor a 200 has been seen for `patience` seconds, the
    measurement fails, saying how far it got, rather than waiting for ever."""
    times, starts = [], {}
    with wire(caller) as raw:
        place()
        last = time.monotonic()
        for frame, now in frames(raw):
            text = read(udp[2]) if (udp := datagram(frame)) else b""
            call = re.search(rb"\r\nCall-ID: *([^\r]+)\r\n", text, re.IGNORECASE)
            if text.startswith(b"INVITE ") and call:
                starts[call[1]] = now
                last = time.monotonic()
            elif text.startswith(b"SIP/2.0 200") and call and re.search(rb"\r\nCSeq: *\d+ INVITE\r\n", text):
                if (start := starts.pop(call[1], None)) is not None:
                    times.append((now - start) / 1000)
                last = time.monotonic()
                if len(times) == calls:
                    break
            assert time.monotonic() - last < patience, (
                f"{len(times)} of {calls} calls timed, none for {patience} s; {dropped(raw)} frames dropped unread")
    return statistics.median(times)


class SippAnswering:
    """SIPp on `callee`, which answers as our stack does but without the 100 (see answer.xml), called by SIPp."""

    def __init__(self, caller, callee):
        self.caller, self.callee = caller, callee
        callee.start("sipp", "-sf", BENCH / "answer.xml", "-i", callee.address, "-p", 5060, "-nostdin")
        callee.wait_for_port(5060, "udp")

    def invite_to_ok(self, calls):
        """The median microseconds from INVITE to 200 on the caller's wire. Fails when SIPp answers with anything before
        its 200: it would hold the 200 to its next pass, a millisecond later, and the reference would flatter us."""
        provisional = []

        def read(payload):
            if re.match(rb"SIP/2\.0 1\d\d ", payload):
                provisional.append(payload.split(b"\r\n", 1)[0])
            return payload

        median = invite_to_ok(self.caller, calls, lambda: self.caller.start(
            "sipp", "-sn", "uac", "-i", self.caller.address, "-r", 100, "-l", 1, "-m", calls, "-nostdin",
            self.callee.address), read)
        assert not provisional, f"SIPp answered {provisional[0]!r} before its 200"
        return median
