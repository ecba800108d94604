"""Real windows and QML screens under a window manager."""

import base64
import json

import pytest
from PIL import Image
from window_peer import WindowPeer

from rig import wait_until
from rig.client import b64
from rig.display import Display
from rig.nginx import Nginx
from rig.service import Service


@pytest.fixture
def display(rig):
    return Display(rig.host("desktop"), "1280x700")


@pytest.fixture
def peer(display):
    peer = WindowPeer(display.host)
    yield peer
    peer.finish()


def test_every_kind_opens_with_its_title_and_size(display, peer):
    peer.do("KINDS")
    assert len(peer.lines("KIND")) == 30
    for key, title, _, width, height in peer.lines("KIND"):
        name = key + "x" if key.endswith(".") else key
        if key in ("IM.", "IMT.", "WB."):
            title = f"x – {title}"  # The contact, whose SIP id stands in for the name until one is known.
        peer.open(name)
        left, _, *size = display.geometry(display.wait_for_window(f"^{title}$"))
        assert size == [int(width), min(int(height), 670)], name
        assert abs(left - (1280 - size[0] - 25 if name == "MAIN" else (1280 - size[0]) // 2)) <= 2, name
        peer.do("CLOSE", name)
        wait_until(lambda: not display.windows(f"^{title}$"))


def test_size_rules_and_closing(display, peer):
    for name, title, expected in (("MAIN", "iLumerio", (450, 520)), ("CALLLOGS", "Call Logs", (450, 300)),
                                  ("CALL", "^Call$", (405, 600))):
        peer.open(name)
        window = display.wait_for_window(title)
        display.xdotool("windowsize", window, 200, 200)
        display.activate(window)
        wait_until(lambda: display.geometry(window)[2:] == expected, f"the smallest {name}")
        if name == "CALL":
            display.key("alt+F4")  # A call's window stays while its call goes on.
        else:
            display.close(window)
    display.key("Control_L")
    assert [peer.got("CALL", "CONTROLKEY")["status"] for _ in range(2)] == ["true", "false"]
    assert display.windows("^Call$") and not display.windows("iLumerio|Call Logs")
    # Openbox has no tray to bring a hidden main window back from, so it stays on the task bar.
    mains = display.xdotool("search", "--name", "^iLumerio$").split()
    wait_until(lambda: any("Iconic" in display.run("xprop", "-id", main, "WM_STATE").stdout for main in mains))
    peer.send("", "STILLTHERE")
    peer.got("MAIN", "STILLTHERE")


def test_a_closing_window_stops_what_it_shows(display, peer):
    for name, title, command, call in (("VSTREAM.7", "Video Streaming", "STOPVIDEOSTREAMING", "7"),
                                       ("ASTREAM.7", "Audio Streaming", "STOPAUDIOSTREAMING", "7"),
                                       ("ALBUM.7", "Album Sharing", "STOPALBUMSHARING", "7"),
                                       ("VIEWVIDEO", "Video Profile", "CLOSEVIDEOWINDOW", None),
                                       ("IPTV", "Internet TV", "STOPIPTV", None),
                                       ("IRADIO", "Internet Radio", "STOPINTERNETRADIO", None),
                                       ("APPS.7", "Application Sharing", r"CLOSEAPPSHARE\.[1-9]\d*", None)):
        peer.open(name)
        display.close(display.wait_for_window(title))
        assert peer.command(command).data.findtext("callid") == call
    peer.open("VOICEMSG")
    display.close(display.wait_for_window("Voice Messages"))
    peer.process.expect("^VOICEMESSAGESSTOPPED$")


def test_a_second_chat_leaves_the_keyboard_to_the_first(display, peer):
    peer.open("IM.a")
    peer.got("IM.a", "SETFOCUS")
    first = display.windows("Instant Messaging")
    peer.open("IM.b")
    wait_until(lambda: len(display.xdotool("search", "--name", "Instant Messaging").split()) == 2)
    assert display.windows("Instant Messaging") == first == [int(display.xdotool("getactivewindow"))]


def test_a_window_that_opens_for_a_peer_asks_for_attention_and_leaves_the_keyboard(display, peer):
    peer.open("PREFS")
    typing_in = str(display.wait_for_window("^Preferences$"))
    wait_until(lambda: display.xdotool("getactivewindow") == typing_in)

    def asks_for_attention(window):
        return "DEMANDS_ATTENTION" in display.run("xprop", "-id", window, "_NET_WM_STATE").stdout

    # The last: one that is open already stays where it is.
    for name, title in (("IM.b", "^b – Instant Messaging$"), ("WB.b", "^b – Whiteboarding$"), ("CALL", "^Call$"),
                        ("IM.b", "^b – Instant Messaging$")):
        peer.do("PRESENT", name)
        window = display.wait_for_window(title)
        wait_until(lambda: asks_for_attention(window), name)
        assert display.xdotool("getactivewindow") == typing_in, name
    assert len(display.windows("^b – Instant Messaging$")) == 1

    peer.do("PRESENT", "IM.c")  # A further chat starts minimised, as one that the user opens.
    peer.got("IM.c", "CHANGESKIN")
    further = wait_until(lambda: display.xdotool("search", "--name", "^c – Instant Messaging$", check=False).split())
    wait_until(lambda: asks_for_attention(further[0]))
    assert not display.windows("^c – Instant Messaging$")
    assert display.xdotool("getactivewindow") == typing_in


def test_an_event_arrives_as_an_object(peer):
    peer.open("CALL")
    peer.do("SEND", "CALL", "<r><command>E</command><data><p><id>1</id></p><p><id>2</id></p><one>  é &lt;b&gt;&#10;x"
                            "</one><p/><q><k>a</k><j/><k>b</k></q></data><beside>y</beside></r>")
    got = peer.got("CALL", "E")
    # A repeated element is an array even when others come between, in the place of its first.
    assert list(got.items()) == [("p", [{"id": "1"}, {"id": "2"}, ""]), ("one", "  é <b>\nx"),
                                 ("q", {"k": ["a", "b"], "j": ""}), ("beside", "y")]
    assert list(got["q"]) == ["k", "j"]


def test_a_broken_screen_says_why(display, peer):
    (peer.screens / "Stocks.qml").write_text("import QtQuick\nNoSuchType {}")
    peer.do("OPEN", "STOCKS")
    assert "NoSuchType is not a type" in peer.lines("BROKEN")[0][1]
    window = display.wait_for_window("Stocks")
    wait_until(lambda: len(display.screenshot(window).getcolors(65536)) > 10, "the text")


def test_a_right_click_leads_to_a_menu_and_its_pick(display, peer):
    peer.open("MAIN")
    display.click(display.wait_for_window("iLumerio"), 120, 45, button=3)
    assert peer.got("MAIN", "RIGHTCLICK") == {"X": "120", "Y": "45"}
    peer.do("MENU", 120, 45, '<m><menuitem label="Off" data="off" enabled="false"/><menuitem type="separator"/>'
                             '<menuitem label="More"><menuitem label="In" data="&lt;a&gt;&amp;"/></menuitem></m>')
    peer.send("MAIN", "MEANWHILE")
    peer.got("MAIN", "MEANWHILE")
    display.key("Down", "Right", "Return")
    assert peer.got("MAIN", "CONTEXTMENUACTION") == {"action": "<a>&"}


def test_file_dialogs_do_not_hold_up_events(display, peer):
    peer.open("CALL")
    peer.do("FILE", "CALL", 0, "<a><data/></a>")
    display.wait_for_window("Select File")
    peer.send("CALL", "MEANWHILE")
    peer.got("CALL", "MEANWHILE")
    peer.do("ENDFILE", "CALL")
    wait_until(lambda: not display.windows("Select File"))

    peer.do("FILE", "CALL", 3, "<a><data><callid>7</callid></data></a>")
    display.activate(display.wait_for_window("Save Recording As"))
    display.type("new:name|.wav")
    display.key("Return")
    continuation = peer.command("PICK_X")
    assert continuation["callid"] == "7"
    assert base64.b64decode(continuation["r.e.s.u.l.t"]).decode() == f"{display.host.folder}/new:name|.wav"


def test_toasts_stack_up_and_go_away(display, peer):
    display.xdotool("mousemove", 1200, 650)  # Holds the first one.
    for contact in ("ann", "ann", "bob"):
        peer.do("TOAST", contact)
    assert len(peer.lines("TONE")) == 2
    peer.do("NOTICE", "The stream has ended.", "silent")
    peer.do("NOTICE", "New Voice Message")
    display.wait_for_window("The stream has ended.")
    assert len(peer.lines("TONE")) == 3
    ann = display.wait_for_window("ann is Online.")
    wait_until(lambda: display.geometry(ann) == (1105, 575, 175, 125))
    wait_until(lambda: not display.windows("bob is Online."))
    display.click(ann, 157, 18)
    wait_until(lambda: not display.windows("ann is Online."))

    # A toast stays as long as it takes to read: a short one has gone while a long one from the same moment stays.
    display.xdotool("mousemove", 0, 0)
    long = ("The stream of holiday.mp4 to Bob has ended, because the connection to Bob was lost while it was being "
            "sent. Check the network, then start the stream again from the beginning when Bob is back.")
    peer.do("NOTICE", long, "silent")
    peer.do("NOTICE", "cy is away.", "silent")
    wait_until(lambda: display.windows("cy is away."))
    wait_until(lambda: not display.windows("cy is away."))
    assert display.windows("^The stream of holiday")


def test_the_strip_shows_a_page_it_is_sent_on_to_but_no_local_picture(rig, display, peer):
    nginx = Nginx(rig.host("web"), locations="location = /moved { return 302 /page.html; }")
    Image.new("RGB", (60, 40), "red").save(nginx.root / "far.png")
    Image.new("RGB", (60, 40), "lime").save(local := display.host.folder / "near.png")
    (nginx.root / "page.html").write_text(f'<img src="file://{local}"><img src="near.png"><img src="far.png">')
    peer.open("MAIN")
    window = display.wait_for_window("iLumerio")

    def strip():
        return {colour for _, colour in display.screenshot(window).crop((0, 600, 450, 660)).getcolors(65536)}

    # The pictures are found beside the page that the address led to.
    peer.do("SEND", "MAIN", f"ADROTATOR|{nginx.url('moved')}")
    wait_until(lambda: (255, 0, 0) in strip(), "the picture")
    assert (0, 255, 0) not in strip()
    peer.do("SEND", "MAIN", "ADROTATOR|")
    wait_until(lambda: strip() == {(0x20, 0x30, 0x40)}, "the screen to take the strip's place")


def test_the_strip_follows_a_page_from_tls_into_the_clear_never(rig, display):
    nginx = Nginx(rig.host("web"), locations="location = /down { return 302 http://$host/clear.html; } "
                                             "location = /across { return 302 https://$host/page.html; }")
    Image.new("RGB", (60, 40), "red").save(nginx.root / "far.png")
    for page in ("clear.html", "page.html"):
        (nginx.root / page).write_text('<img src="far.png">')
    peer = WindowPeer(display.host, certificate=nginx.certificate)
    peer.open("MAIN")
    window = display.wait_for_window("iLumerio")

    # The redirect into the clear is sent before the next page is asked for, and must be dropped.
    peer.do("SEND", "MAIN", f"ADROTATOR|{nginx.url('down', secure=True)}")
    wait_until(lambda: nginx.access_log.exists() and "GET /down " in nginx.access_log.read_text(), "the redirect")
    peer.do("SEND", "MAIN", f"ADROTATOR|{nginx.url('across', secure=True)}")
    wait_until(lambda: (255, 0, 0) in {colour for _, colour in display.screenshot(window).crop((0, 600, 450, 660))
                                       .getcolors(65536)}, "the picture of the page reached under TLS")
    assert "/clear.html" not in nginx.access_log.read_text()
    peer.finish()


def test_other_programs_windows_can_be_shared(display, peer):
    peer.open("MAIN")
    for title in ("shown", "minimised"):
        display.start("xterm", "-T", title, "-e", "cat")
    shown = display.wait_for_window("^shown$")
    display.xdotool("windowminimize", "--sync", display.wait_for_window("^minimised$"))

    # The window manager may still be taking in the new window, and minimise it only afterwards.
    def listed():
        before = len(peer.lines("APP"))
        peer.do("APPS")
        return peer.lines("APP")[before:]

    wait_until(lambda: listed() == [[str(shown), "xterm", "shown"]], "only the window that is shown")


def post(peer, window, method, **body):
    peer.send(window, "POST", f"<method>{method}</method><body>{b64(json.dumps(body))}</body>")
    answer = json.loads(base64.b64decode(peer.command("ANSWER")["json"]))
    return answer["reply"], answer["error"]


def test_screens_share_one_session_with_the_web_service(rig):
    service, host = Service(rig.host("service")), rig.host("desktop")
    (certificate := host.folder / "trusted.pem").write_text(service.config["TrustedCertificate"])
    peer, distrustful = WindowPeer(host, service.url, certificate), WindowPeer(rig.host("other"), service.url)
    for window in ("MAIN", "PREFS"):
        peer.open(window)
    account = {"login": "zoe@example.org", "password": "correct horse"}
    assert post(peer, "MAIN", "createAccount", displayName="Zoë 李", **account) == ({"sipId": "zoe_example.org"}, None)
    reply, error = post(peer, "PREFS", "getProfile")
    assert reply is None and error["status"] == 401 and "status 401" not in error["message"]
    post(peer, "MAIN", "signIn", ip=host.address, port="1", natIp=host.address, natPort="1", natType="0", **account)
    assert post(peer, "PREFS", "getProfile")[0]["displayName"] == "Zoë 李"

    distrustful.open("MAIN")
    assert "certificate" in post(distrustful, "MAIN", "getServers", **account)[1]["message"]
    service.stop()
    assert post(peer, "MAIN", "getProfile")[1]["status"] == 0
    peer.finish()
