"""The real chat screen with a long conversation: scrolling it back from the newest line."""

import sys
import time

from compare import fresh_rig, report
from rig import ROOT
from rig.client import b64
from rig.display import Display
from ui_waits import longest_wait

sys.path.insert(0, str(ROOT / "tests/Client"))
from window_peer import WindowPeer  # noqa: E402

LINES = 10_000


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
    idle = longest_wait(peer.process, host.start("sleep", 3).running)
    wheel = display.start("xdotool", "click", "--repeat", 400, "--delay", 16, 4)
    report(f"Longest frame in scrolling back a chat of {LINES:,} lines, against idle",
           longest_wait(peer.process, wheel.running), idle, "ms", "ours < 33")
    scrolled = display.screenshot(window)
    assert scrolled.tobytes() != newest.tobytes(), "the chat did not scroll"
    peer.finish()
