"""What a viewer of a full-HD desktop waits for on loopback, and what a still desktop costs the sharing side."""

import os
import statistics
import time

import numpy as np
from compare import fresh_rig, report
from rig.processes import wait_until
from rig.proxy import ImpairingProxy
from sharing.ends import VIEW_ONLY, Probe, Sharer, Viewer

SIZE = "1920x1080"
TYPED = 20
STILL_SECONDS = 5
ROUND_TRIP = 0.05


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


def seconds_of(action):
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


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


with fresh_rig() as rig:
    sharer = Sharer(rig, SIZE)
    sharing = probe_of(sharer.process.pid)
    # What the sharing side costs before it serves anyone.
    idle = processor_share(sharing, STILL_SECONDS)
    sharer.show(desktop(sharer.width, sharer.height))
    grab = seconds_of(lambda: sharer.display.run("xwd", "-root", "-silent", text=False))
    viewer = None

    def connect():
        global viewer
        viewer = Viewer(sharer, 1)

    report("The first whole picture at full HD, against one bare grab of the screen", seconds_of(connect) * 1000,
           grab * 1000, "ms", "ours <= 500 ms")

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


with fresh_rig() as rig:
    sharer = Sharer(rig, SIZE)
    sharer.show(desktop(sharer.width, sharer.height))
    own, peer = sharer.ends(2)
    host, port = own.split(":")
    proxy = ImpairingProxy(rig.host("path"), (host, int(port)), delay=ROUND_TRIP / 2)
    start = time.perf_counter()
    sharer.do("start", 2, own, "%s:%d" % proxy.outer_address, VIEW_ONLY, 0)
    distant = Probe(sharer.host, {"DISPLAY": ""})
    distant.do("start", 2, peer, "%s:%d" % proxy.address)
    distant.process.expect("^update$")
    report(f"The first whole picture at full HD, {ROUND_TRIP * 1000:.0f} ms away, against the round trip",
           (time.perf_counter() - start) * 1000, ROUND_TRIP * 1000, "ms", "ours <= reference * 15")
