"""The real chat screen with a long conversation: scrolling it back from the newest line."""

import sys
import time

from compare import fresh_rig, report
from rig import ROOT
from rig.client import b64
from rig.display import Display

sys.path.insert(0, str(ROOT / "tests/Client"))
from window_peer import WindowPeer  # noqa: E402

LINES = 10_000


def answer_milliseconds(peer):
    """The peer answers on its UI thread, which also draws: no frame takes longer than the slowest answer.

    What the peer printed before is passed over first: each wait for an answer looks through every line not yet
    forgotten, and the answers' own lines pile up, so the search alone would grow by milliseconds in a run."""
    peer.process.forget()
    start = time.perf_counter()
    peer.do("KINDS")
    return (time.perf_counter() - start) * 1000


def longest_hold(peer, running):
    answers = []
    while running():
        answers.append(answer_milliseconds(peer))
        time.sleep(0.002)
    return max(answers)


with fresh_rig() as rig:
    host = rig.host("desk")
    display = Display(host)
    peer = WindowPeer(host, "https://127.0.0.1:1/", screens=ROOT / "UI")
    peer.do("OPEN", "IM.bob")
    peer.send("IM.bob", "IMPARAMS", "<buddy>bob</buddy><dinfo>Bob</dinfo>")
    for number in range(LINES):
        peer.send("IM.bob", "IM", f"<buddy>bob</buddy><imdata>{b64(f'Line {number} of a long chat, ♪ ünïcödé')}</imdata>")
    window = display.wait_for_window("Instant Messaging$")
    display.activate(window)
    left, top, width, height = display.geometry(window)
    display.xdotool("mousemove", left + width // 2, top + height // 2)
    time.sleep(3)  # The last lines are laid out.

    newest = display.screenshot(window)
    idle = longest_hold(peer, host.start("sleep", 3).running)
    wheel = display.start("xdotool", "click", "--repeat", 400, "--delay", 16, 4)
    report(f"Longest frame in scrolling back a chat of {LINES:,} lines, against idle",
           longest_hold(peer, wheel.running), idle, "ms", "ours < 33")
    scrolled = display.screenshot(window)
    assert scrolled.tobytes() != newest.tobytes(), "the chat did not scroll"
    peer.finish()
