"""What a viewer of a full-HD desktop waits for on loopback, and what a still desktop costs the sharing side."""

import os
import statistics
import threading
import time

import numpy as np
from compare import fresh_rig, report
from rig.processes import PATIENCE, wait_until
from rig.proxy import ImpairingProxy
from sharing.ends import VIEW_ONLY, Probe, Sharer

SIZE = "1920x1080"
TYPED = 20
STILL_SECONDS = 5
ROUND_TRIP = 0.05
# As our connections have them.
WINDOW, SEGMENT, ACKNOWLEDGEMENT_DELAY, SEGMENTS_PER_ACKNOWLEDGEMENT = 262143, 1400, 0.025, 2
FIRST_REQUEST_PAUSE = 0.1  # Between the viewer's encodings and its first request.


def desktop(width, height):
    """A plain background, windows of text, and a photograph, as the coding benchmark has."""
    random = np.random.default_rng(7)
    picture = np.empty((height, width, 3), np.uint8)
    picture[:] = 0x20, 0x50, 0x80
    for window in range(4):
        left, top = 100 + 420 * window, 80 + 60 * window
        picture[top:top + 500, left:left + 400] = 255
        for y in range(top + 20, top + 500, 16):
            ink = random.integers(0, 3, (9, 384)) == 0
            picture[y:y + 9, left + 8:left + 392][ink] = 0x20
    y, x = np.mgrid[700:height, 0:900]
    noise = random.integers(0, 9, (3, *y.shape))
    picture[700:, :900] = np.stack([x // 4 + noise[0], y // 5 + noise[1], (x + y) // 8], axis=-1).astype(np.uint8)
    return picture


def probe_of(pid):
    """The share-probe that a process has become, or started."""
    def found():
        with open(f"/proc/{pid}/task/{pid}/children") as children:
            for candidate in [pid, *map(int, children.read().split())]:
                with open(f"/proc/{candidate}/comm") as name:
                    if name.read().strip() == "share-probe":
                        return candidate
        return None

    return wait_until(found, "the probe")


def processor_seconds(pid):
    """User and system time of a process so far."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def processor_share(pid, seconds):
    """The part of a core that a process takes over some seconds."""
    before = processor_seconds(pid)
    time.sleep(seconds)
    return (processor_seconds(pid) - before) / seconds


def bare_stream_ms(host, sizes, path=None):
    """Milliseconds for bare UDP sockets of `host` to take the round trips of the sharing handshake, through a proxy
    on `path` with our delay when one is given, then to bring datagrams of `sizes` to the viewer as a TCP-like stream
    with our window does.

    The viewer connects, sends the opening and has the screen's description back, and sends its request after its
    pause. The stream has at most a window of payload unacknowledged, and one segment more in flight for each new
    acknowledgement, which the viewer sends at once for every second segment and otherwise after a delay, as our
    connections do.
    """
    sharing, viewing = host.socket(), host.socket()
    to_sharing, to_viewing = sharing.getsockname(), viewing.getsockname()
    if path:
        proxy = ImpairingProxy(path, to_sharing, delay=ROUND_TRIP / 2)
        to_sharing, to_viewing = proxy.address, proxy.outer_address
    header = min(sizes)
    total = sum(size - header for size in sizes)
    elapsed = []

    def view():
        start = time.perf_counter()
        for _ in range(2):
            viewing.sendto(bytes(header), to_sharing)
            viewing.recv(65536)
        time.sleep(FIRST_REQUEST_PAUSE)
        viewing.sendto(bytes(header), to_sharing)
        received, owed, acknowledge_at = 0, 0, None
        while received < total:
            viewing.settimeout(max(1e-6, acknowledge_at - time.perf_counter()) if acknowledge_at else PATIENCE)
            try:
                received += len(viewing.recv(65536)) - header
                owed += 1
                acknowledge_at = acknowledge_at or time.perf_counter() + ACKNOWLEDGEMENT_DELAY
            except TimeoutError:
                if not acknowledge_at:  # A datagram was lost: fail rather than wait on it for ever.
                    raise
                owed = SEGMENTS_PER_ACKNOWLEDGEMENT  # The delay is over.
            if owed >= SEGMENTS_PER_ACKNOWLEDGEMENT:
                viewing.sendto(received.to_bytes(header, "big"), to_sharing)
                owed, acknowledge_at = 0, None
        elapsed.append(time.perf_counter() - start)
        viewing.sendto(received.to_bytes(header, "big"), to_sharing)

    viewer = threading.Thread(target=view)
    viewer.start()
    for _ in range(2):
        sharing.recv(65536)
        sharing.sendto(bytes(header), to_viewing)
    sharing.recv(65536)
    # The screen's description was a segment, and its acknowledgement allowed one more in flight.
    segments, sent, acknowledged, allowance = [], 0, 0, 2
    while acknowledged < total:
        while allowance > len(segments) and sent < total and sent - acknowledged < WINDOW:
            payload = min(SEGMENT, total - sent, WINDOW - (sent - acknowledged))
            sharing.sendto(bytes(header + payload), to_viewing)
            sent += payload
            segments.append(sent)
        acknowledgement = int.from_bytes(sharing.recv(65536), "big")
        if acknowledgement > acknowledged:
            allowance, acknowledged = allowance + 1, acknowledgement
            segments = [end for end in segments if end > acknowledged]
    viewer.join()
    return elapsed[0] * 1000


with fresh_rig() as rig:
    sharer = Sharer(rig, SIZE)
    sharer.show(desktop(sharer.width, sharer.height))
    own, peer = sharer.ends(2)
    host, port = own.split(":")
    path = rig.host("path")
    proxy = ImpairingProxy(path, (host, int(port)), delay=ROUND_TRIP / 2)
    # The sizes of the datagrams that the sharing side sends.
    passed = []
    proxy.filter = lambda data, forward: forward or not passed.append(len(data))
    distant = Probe(sharer.host, {"DISPLAY": ""})  # Started before the clock, as the bare sockets are.
    start = time.perf_counter()
    sharer.do("start", 2, own, "%s:%d" % proxy.outer_address, VIEW_ONLY, 0)
    distant.do("start", 2, peer, "%s:%d" % proxy.address)
    distant.process.expect("^update$")
    ours = (time.perf_counter() - start) * 1000
    shared = list(passed)  # Until the viewer had the picture.
    report(f"The first whole picture at full HD, {ROUND_TRIP * 1000:.0f} ms away, against its datagrams on a bare "
           "stream", ours, bare_stream_ms(sharer.host, shared, path), "ms", "ours <= reference + 100 ms")


with fresh_rig() as rig:
    sharer = Sharer(rig, SIZE)
    sharing = probe_of(sharer.process.pid)
    # What the sharing side costs before it serves anyone.
    idle = processor_share(sharing, STILL_SECONDS)
    sharer.show(desktop(sharer.width, sharer.height))
    viewer = Probe(sharer.host, {"DISPLAY": ""})  # Started before the clock, as the bare sockets are.
    start = time.perf_counter()
    sharer.invite(1)
    viewer.do("start", 1, *reversed(sharer.ends(1)))
    viewer.process.expect("^update$")
    report("The first whole picture at full HD, against its datagrams on a bare stream",
           (time.perf_counter() - start) * 1000, bare_stream_ms(sharer.host, shared), "ms",
           "ours <= reference + 100 ms")

    viewing = probe_of(viewer.process.pid)
    seen = len(viewer.process.lines)
    before = processor_seconds(sharing) + processor_seconds(viewing)
    time.sleep(STILL_SECONDS)
    still = (processor_seconds(sharing) + processor_seconds(viewing) - before) / STILL_SECONDS
    assert "update" not in viewer.process.lines[seen:], "the still desktop changed"
    report("A still desktop, both ends of a share, against the sharing side alone", still * 100, idle * 100,
           "% of a core", "ours <= 2 % of a core")

    # The picture lies above every window.
    for window in sharer.display.windows("xwud"):
        sharer.display.xdotool("windowkill", window)
    sharer.open("typed", "80x10+40+40")
    # Until the terminal stands still on the viewer's screen.
    while True:
        viewer.process.forget()
        try:
            viewer.process.expect("^update$", timeout=1)
        except AssertionError:
            break

    shown, pressed = [], []
    for index in range(TYPED):
        viewer.process.forget()
        start = time.perf_counter()
        # Without a pause after the key, xdotool ends as soon as it has sent it.
        sharer.display.xdotool("key", "--delay", 0, "a" if index % 2 else "b")
        pressed.append(time.perf_counter() - start)
        viewer.process.expect("^update$")
        shown.append(time.perf_counter() - start)
        time.sleep(0.1)  # So that each character is an update of its own.
    report("A typed character on the viewer's screen, against the typing alone", statistics.median(shown) * 1000,
           statistics.median(pressed) * 1000, "ms", "ours <= reference + 50 ms")
