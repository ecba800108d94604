"""Chats, broadcasts and the whiteboard, through the real windows."""

import socket

import pytest

from rig.desktop import friends, group_chat
from rig.processes import wait_until
from rig.web import PASSWORD

MARKUP = '<b>bold</b> &amp;  <img src="http://10.99.0.1/a.png"> </font>'
WORLDLY = "Grüße aus Köln, Привет, 你好, مرحبا 👋"


def test_markup_is_shown_as_written_and_fetches_nothing_and_a_fun_tone_by_its_name(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    trap = alice.service.host.socket(socket.SOCK_STREAM, 8080)
    trap.listen()
    markup = f'<b>bold</b> &amp;  <img src="http://{alice.service.address}:8080/a.png"> </font> Привет 你好'
    alice.act(bob, "Chat")
    hers = alice.window("IM.bob")
    hers.fill("Message", markup + "\n")
    bob.window("IM.alice").find(markup)
    hers.find(markup)
    hers.click("Send a fun tone")
    hers.click("Drum Roll")
    bob.window("IM.alice").find("♪ Drum Roll")
    trap.setblocking(False)
    with pytest.raises(BlockingIOError):
        trap.accept()


def test_a_conversation_outlives_its_window_and_takes_in_what_waited_for_a_sign_in(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    alice.act(bob, "Chat")
    hers = alice.window("IM.bob")
    hers.fill("Message", "Lunch?\n")
    bob.window("IM.alice").fill("Message", "Sure\n")
    hers.find("Sure")
    hers.close()
    alice.act(bob, "Chat")
    hers = alice.window("IM.bob")
    for line in ("Lunch?", "Sure"):
        hers.find(line)
    assert not hers.shows("Say hello to Bob.")

    bob.go("Menu", "Sign out")
    alice.see_presence(bob, "Offline")
    hers.fill("Message", "Call me\n")
    hers.see("Kept until Bob signs in")
    bob.main.fill("Password", PASSWORD + "\n")
    hers.see("Bob has signed in since; it waits among their offline messages")
    bob.act(alice, "Chat")
    bob.window("IM.alice").find("Call me")


def test_a_window_that_opens_for_someone_else_leaves_the_keyboard_where_the_user_types(rig):
    alice, bob, carol = friends(rig, "alice", "bob", "carol", sound=False)
    alice.act(bob, "Chat")
    hers = alice.window("IM.bob")
    hers.fill("Message", "Half a ")
    carol.act(alice, "Chat")
    carol.window("IM.alice").fill("Message", "Psst\n")
    from_carol = alice.window("IM.carol")
    from_carol.find("Psst")
    alice.display.type("sentence")  # Where the keyboard was, without a click.
    hers.see("Half a sentence")
    assert alice.display.xdotool("getactivewindow") == str(hers.id)
    assert "DEMANDS_ATTENTION" in alice.display.run("xprop", "-id", from_carol.id, "_NET_WM_STATE").stdout
    assert "Carol – Instant Messaging" in alice.display.run("xprop", "-id", from_carol.id, "_NET_WM_NAME").stdout


def test_a_line_that_could_not_be_kept_for_later_is_not_said_to_wait(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    alice.act(bob, "Chat")
    hers = alice.window("IM.bob")
    bob.process.kill()  # Alice still sees him online.
    alice.service.stop()
    hers.fill("Message", "Are you there?\n")
    hers.see("Not delivered. Unless the main window says otherwise", timeout=90)  # He never answers.
    alice.main.see("Your message to Bob was not delivered. The service cannot be reached.")


def test_a_group_chat_from_the_invitation_to_its_end(rig):
    alice, bob, carol = friends(rig, "alice", "bob", "carol", sound=False)
    host, bobs, carols = group_chat(alice, bob, carol)
    bobs.fill("Message", MARKUP + "\n")
    host.find(MARKUP)
    carols.find(MARKUP)
    carols.fill("Message", WORLDLY + "\n")
    host.find(WORLDLY)
    bobs.find(WORLDLY)

    carols.close()
    bobs.see("Carol left")
    bob.hold_toasts()
    host.click("End for everyone")
    bobs.wait_closed()
    bob.see_toast("The host ended the group chat.")


def test_a_broadcast_reaches_who_is_online_and_waits_for_who_is_not(rig):
    alice, bob, carol = friends(rig, "alice", "bob", "carol", sound=False)
    carol.go("Menu", "Sign out")
    alice.see_presence(carol, "Offline")
    alice.act_on_group([bob, carol], "Broadcast")
    broadcast = alice.window("BIM.*")
    broadcast.see("Offline")
    broadcast.fill("Message", "Lunch at one\n")
    bob.window("IM.alice").find("Lunch at one")
    broadcast.see("Kept until Carol signs in")


def test_a_stroke_appears_on_the_other_board_and_is_cleared_from_there(rig):
    def is_red_in_the_middle(window):
        x, y, width, height = window.find("Board")["box"]
        red, green, _ = window.screenshot().getpixel((x + width // 2, y + height // 2))
        return red > 200 and green < 100

    alice, bob = friends(rig, "alice", "bob", sound=False)
    alice.act(bob, "Whiteboard")
    hers = alice.window("WB.bob")
    hers.click("Red")
    hers.click("Thick line")
    hers.point("Board")
    alice.display.xdotool("mousemove_relative", "--", -90, -60, "mousedown", 1, "mousemove_relative", 180, 120, "mouseup", 1)

    his = bob.window("WB.alice")
    his.resize(350, 325)
    wait_until(lambda: is_red_in_the_middle(his), "the stroke")
    his.click("Clear the board")
    his.click("Clear")
    wait_until(lambda: not is_red_in_the_middle(hers), "an empty board")
