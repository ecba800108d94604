"""The screens of UI/ in their windows, without an engine."""

import pytest
from window_peer import KINDS, WindowPeer

from rig import ROOT
from rig.client import b64
from rig.display import Display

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
    display.close(window)
    assert peer.command("ENDAPPSHARECONF")["confid"] == "9"
    peer.finish()
