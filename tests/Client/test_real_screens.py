"""The screens of UI/ in their windows, without an engine."""

import json
import math
import re
import time

import pytest
from window_peer import KINDS, WindowPeer

from rig import ROOT
from rig.client import b64
from rig.display import Display
from rig.processes import wait_until
from rig.service import Service
from rig.web import PASSWORD, WebUser

OFFER = "<sipid>bob</sipid><callid>7</callid><display>Bob</display>"


@pytest.fixture
def desk(rig):
    host = rig.host("desk")
    return Display(host), WindowPeer(host, "https://127.0.0.1:1/", screens=ROOT / "UI")


def test_every_kind_opens_without_a_warning(desk):
    _, peer = desk
    for kind in KINDS:
        peer.do("OPEN", kind + "7" if kind.endswith(".") else kind)
    peer.send("APPS.7", "LOADAPPSHAREPARAMS", OFFER + "<accept>handoff</accept>")
    peer.command(r"HANDOFFAPPSHARE\.\d+", "<callid>7<")
    assert peer.lines("BROKEN") == []
    peer.finish()


def test_a_desktop_is_given_only_in_the_way_that_was_chosen(desk):
    display, peer = desk
    peer.do("OPEN", "DSREQUEST")
    peer.send("DSREQUEST", "LOADDESKTOPSHAREPARAMS", OFFER)
    display.activate(display.wait_for_window("Desktop Sharing"))
    display.key("Tab", "Return")
    assert peer.command("REJECTDESKTOPSHARE")["callid"] == "7"
    for mode in "Full Control", "View Only":
        display.key("Tab", "Return")
        assert peer.command("ACCEPTDESKTOPSHARE")["mode"] == mode

    # A request that is closed unanswered is declined.
    peer.send("DSREQUEST", "LOADDESKTOPSHAREPARAMS", OFFER.replace(">7<", ">8<"))
    display.close(display.wait_for_window("Desktop Sharing"))
    assert peer.command("REJECTDESKTOPSHARE")["callid"] == "8"
    peer.finish()


def test_the_host_of_a_sharing_conference_takes_a_window_out(desk):
    display, peer = desk
    peer.do("OPEN", "APPSHCONF")
    peer.send("APPSHCONF", "APPSHARECONFPARAMS", f"<party0>{OFFER}</party0><confid>9</confid><appid>42</appid>")
    peer.command("LISTAPPS")
    peer.send("APPSHCONF", "LISTAPPS", f"<app><name>{b64('Notes - {edit}')}</name><appid>42</appid></app>")
    window = display.wait_for_window("App Share Conference")
    display.activate(window)
    display.click(window, 25, 188)
    removal = peer.command("REMOVEAPP")
    assert (removal["confid"], removal["appid"]) == ("9", "42")

    # No list comes when no window is left: the one shown before has gone too.
    x, y, width, height = next(item["box"] for item in peer.screen("APPSHCONF")["items"] if item["name"] == "Refresh")
    display.click(window, x + width // 2, y + height // 2)
    peer.command("LISTAPPS")
    wait_until(lambda: "No window is open." in shown(peer, "APPSHCONF"), "the empty list")
    assert "Notes" not in shown(peer, "APPSHCONF")
    display.close(window)
    assert peer.command("ENDAPPSHARECONF")["confid"] == "9"
    peer.finish()


def test_a_board_keeps_the_latest_strokes_and_refuses_long_ones(desk):
    display, peer = desk
    peer.do("OPEN", "WB.7")
    peer.send("WB.7", "WHITEBOARDPARAMS", "<buddy>bob</buddy><dinfo>Bob</dinfo>")
    window = display.wait_for_window("Whiteboarding")

    def draw(time, colour, points):
        stroke = json.dumps({"time": time, "colour": colour, "width": 100, "points": points})
        peer.send("WB.7", "WHITEBOARDDATA", f"<wbdata>{b64(stroke)}</wbdata>")

    def board_has(colour):
        board = display.screenshot(window).crop((0, 100, 700, 650))
        return any(all(abs(a - b) < 40 for a, b in zip(pixel, colour)) for _, pixel in board.getcolors(1 << 20))

    draw(1, "#2f9e44", [300, 300] * 81)
    draw(2, "#e03131", [600, 500, 610, 500])
    wait_until(lambda: board_has((224, 49, 49)), "the first stroke")  # And with it what came before.
    assert not board_has((47, 158, 68))

    for time in range(3, 1003):
        draw(time, "#1c1f26", [5, 5])
    wait_until(lambda: not board_has((224, 49, 49)), "the first stroke to go")
    peer.finish()


def test_a_stopped_video_stream_says_so_until_its_window_closes(desk):
    """The window stays until the sender has heard; meanwhile its progress has gone and Stop does nothing more."""
    display, peer = desk
    peer.do("OPEN", "VSTREAM.7")
    peer.send("VSTREAM.7", "VIDEOSTREAMINGPARAMS", OFFER + "<file>film.wmv</file>")
    window = display.wait_for_window("Video Streaming")
    button = 630, 30  # Accept, and then Stop in its place.

    def shown():
        image = display.screenshot(window)
        colour = image.getpixel(button)
        return ("green" if colour[1] > 2 * colour[0] else "red" if colour[0] > 180 else "dim",
                image.getpixel((300, 464)) != image.getpixel((300, 480)))  # The progress bar, and below it.

    wait_until(lambda: shown() == ("green", False), "the offer")
    display.activate(window)
    display.click(window, *button)
    peer.command("ACCEPTVIDEOSTREAMING")
    wait_until(lambda: shown() == ("red", True), "the stream")
    display.click(window, *button, count=2)
    peer.command("STOPVIDEOSTREAMING")
    wait_until(lambda: shown() == ("dim", False), "the stream to stop")
    peer.finish()
    assert [line[0] for line in peer.lines("COMMAND")].count("STOPVIDEOSTREAMING") == 1


# Where the buttons of "VIDEOCONF" are. Mute and Leave come after Join, wider; a host has Mute where a guest does.
JOIN, LEAVE, MUTE = (588, 598), (538, 585), (470, 598)
VOLUMES = "<mic>50</mic><spkr>50</spkr>"


def invite_to_conference(display, peer, conference):
    """Alice invites to her video conference, and the user joins it; gives its window once Leave shows."""
    host = "<party0><sipid>alice</sipid><callid>alice</callid><display>Alice</display></party0>"
    peer.send("VIDEOCONF", "VIDEOCONFPARAMSRX",
              f"{host}<confid>{conference}</confid>{VOLUMES}<host>alice</host><display>Alice</display>")
    window = display.wait_for_window("Video [Cc]onference")
    display.activate(window)
    display.click(window, *JOIN)
    assert peer.command("ACCEPTVIDEOCONF")["confid"] == conference

    def leave_shows():
        colour = display.screenshot(window).getpixel(LEAVE)
        return colour[0] > 180 > 2 * colour[1]

    wait_until(leave_shows, "Leave in place of Join")
    return window


def mutes(peer):
    return [line[0] for line in peer.lines("COMMAND") if "MUTE" in line[0]]


def test_a_guest_mutes_only_once_its_call_to_the_host_is_up(desk):
    """Before then the engine would refuse, and the window would show a mute that nobody made."""
    display, peer = desk
    peer.do("OPEN", "VIDEOCONF")
    window = invite_to_conference(display, peer, "9")

    def colour(point):
        return display.screenshot(window).getpixel(point)

    unmuted = colour(MUTE)
    display.click(window, *MUTE)

    peer.send("VIDEOCONF", "VIDEOCONFCONNECTED", "<callid>9</callid>")
    display.click(window, *MUTE)
    assert peer.command("MUTECALL")["callid"] == "9"
    wait_until(lambda: colour(MUTE) != unmuted, "Mute to show that it is on")
    peer.finish()
    assert mutes(peer) == ["MUTECALL"]


def test_a_conference_in_a_window_that_an_earlier_one_left_open_starts_afresh(desk):
    """Neither the host's part nor the mute of the one before carries over to an invitation."""
    display, peer = desk
    peer.do("OPEN", "VIDEOCONF")
    own = "<party0><sipid>me</sipid><callid></callid><display>Me</display></party0>"
    peer.send("VIDEOCONF", "VIDEOCONFPARAMS", f"{own}<party1>{OFFER}</party1><confid>8</confid>{VOLUMES}")
    window = display.wait_for_window("Video [Cc]onference")
    display.activate(window)
    display.click(window, *MUTE)
    assert peer.command("VIDEOCONFMUTE")["confid"] == "8"

    window = invite_to_conference(display, peer, "9")
    display.click(window, *MUTE)  # The call to the host is not up yet.
    peer.send("VIDEOCONF", "VIDEOCONFCONNECTED", "<callid>9</callid>")
    display.click(window, *MUTE)
    assert peer.command("MUTECALL")["callid"] == "9"
    peer.finish()
    assert mutes(peer) == ["VIDEOCONFMUTE", "MUTECALL"]


def shown(peer, window):
    """The texts and names that the screen shows."""
    screen = peer.screen(window) or {"items": []}
    return {item[key] for item in screen["items"] for key in ("name", "text") if item[key]}


def test_a_video_call_without_a_picture_says_as_much_as_is_known_of_why(desk):
    """Through a relay no word of the peer's camera comes: after a while the window only says that nothing came."""
    _, peer = desk
    peer.do("OPEN", "CALL")
    peer.send("CALL", "NEWCALL", f"{OFFER}<video>on</video><toast>false</toast>")
    peer.send("CALL", "CALLCONNECTED", "<callid>7</callid>")
    guess = "No picture has come from Bob yet. Their camera may be off."
    wait_until(lambda: guess in shown(peer, "CALL"), guess)
    peer.send("CALL", "PEERSENDSNOVIDEO")
    known = "Bob sends no picture: their camera is off, or they have none."
    wait_until(lambda: known in shown(peer, "CALL") and guess not in shown(peer, "CALL"), known)
    peer.finish()


def test_an_ended_call_is_as_long_as_the_call_log_says(desk):
    """Counted, as the log counts it, from the connection to the end in whole seconds, not to the last tick of the
    window's clock. Its ticks come twice a second from the first event of the call; coming 0.3 s later, the
    connection has them fall between its whole seconds."""
    _, peer = desk
    peer.do("OPEN", "CALL")
    peer.send("CALL", "NEWCALL", f"{OFFER}<video>off</video><toast>false</toast>")
    time.sleep(0.3)
    sent = time.monotonic()
    peer.send("CALL", "CALLCONNECTED", "<callid>7</callid>")
    connected = time.monotonic()
    time.sleep(2.05)
    shortest = time.monotonic() - connected
    peer.send("CALL", "CALLENDED", "<callid>7</callid>")

    def outcome():
        return next((text for text in shown(peer, "CALL") if text.startswith("Call ended · ")), None)

    text = wait_until(outcome, "the outcome of the call")
    longest = time.monotonic() - sent
    seconds = int(re.fullmatch(r"Call ended · 0:(\d\d)", text)[1])
    assert math.floor(shortest) <= seconds <= longest, text
    peer.finish()


def test_only_a_call_with_an_online_contact_offers_hold_transfer_and_video(desk):
    """The engine holds or adds video to no other call; a refused hold or resume is told in a sentence."""
    display, peer = desk
    peer.do("OPEN", "CALL")
    peer.command("GETCONTACTLIST")
    contact = "<contact><sipid>bob</sipid><name>Bob</name><presence>Online</presence><picture></picture></contact>"
    peer.send("CALL", "CONTACTLIST", f"<source>CALL</source>{contact}")
    controls = {"Hold", "Transfer", "Add video"}

    def connect(sipid):
        peer.send("CALL", "NEWCALL", f"<sipid>{sipid}</sipid><callid>{sipid}</callid><video>off</video>"
                                     f"<toast>false</toast><display>{sipid}</display>")
        peer.send("CALL", "CALLCONNECTED", f"<callid>{sipid}</callid>")
        wait_until(lambda: "Mute" in shown(peer, "CALL"), "the connected call")

    connect("bob")
    assert controls <= shown(peer, "CALL")
    peer.send("CALL", "PRESENCE", "<sipid>bob</sipid><State>Offline</State>")
    wait_until(lambda: not controls & shown(peer, "CALL"), "Hold, Transfer and Add video to go")
    peer.send("CALL", "CALLENDED", "<callid>bob</callid>")

    connect("5550")
    assert not controls & shown(peer, "CALL")
    window = display.wait_for_window("^Call$")
    display.screenshot(window).save(display.host.folder / "call-with-a-number.png")
    sentences = {"hold": "This call cannot be put on hold: only a call with a contact who is online can.",
                 "resume": "The call stays on hold: it can be resumed once 5550 is online and no other call is going on."}
    for feature, sentence in sentences.items():
        peer.send("CALL", "UNABLETO", f"<feature>{feature}</feature>")
        wait_until(lambda: sentence in shown(peer, "CALL"), sentence)
    display.screenshot(window).save(display.host.folder / "call-refused-to-resume.png")
    peer.finish()


def test_a_list_asked_for_before_the_dialogs_are_made_is_offered_once_they_are(rig):
    """The activities' dialogs are made once the first sign-in begins, and a chat window that came up early may
    already have asked for the windows to share: the list waits for its dialog, and what is picked there is shared."""
    service, host = Service(rig.host("service")), rig.host("desk")
    WebUser(service, service.host, "alice")
    (certificate := host.folder / "trusted.pem").write_text(service.config["TrustedCertificate"])
    display, peer = Display(host), WindowPeer(host, service.url, certificate, screens=ROOT / "UI")
    peer.do("OPEN", "MAIN")
    peer.command("MAINREADY")
    peer.send("MAIN", "SHOWAPPLICATIONS", f"<sipid>bob</sipid><app><name>{b64('Notes - {edit}')}</name><appid>42</appid></app>")
    peer.send("MAIN", "AUTOLOGINNOW", f"<uid>alice</uid><pwd>{PASSWORD}</pwd><remember>false</remember>")
    peer.command("P2P_PRELOGIN")

    def control(name):
        screen = peer.screen("MAIN") or {"items": []}
        return next((item["box"] for item in screen["items"] if item["name"] == name and item["enabled"]), None)

    wait_until(lambda: "Notes" in shown(peer, "MAIN") and control("Share"), "the list in its dialog")
    x, y, width, height = control("Share")
    window = display.wait_for_window("^iLumerio$")
    display.activate(window)
    display.click(window, x + width // 2, y + height // 2)
    sharing = peer.command("EXECUTEAPPSHARING")
    assert (sharing["sipid"], sharing["appid"], sharing["mode"]) == ("bob", "42", "View Only")
    peer.finish()
