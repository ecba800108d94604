"""The contact list of the main window."""

import re
import socket
import sqlite3

import pytest
from PIL import Image

from rig import ROOT, wait_until
from rig.desktop import Desktop, friends
from rig.service import Service
from rig.web import WebUser


def shows_colour(window, colour, box):
    image = window.screenshot().crop(box)
    return any(all(abs(a - b) < 30 for a, b in zip(pixel, colour)) for _, pixel in image.getcolors(1 << 16))


def around_initial(window, initial):
    """The avatar that shows a contact's initial, with the dot of their presence."""
    [(x, y, width, height)] = [item["box"] for item in window.items() if item["text"] == initial]
    return x - 20, y - 16, x + width + 24, y + height + 20


AMBER, ROSE = (242, 184, 75), (229, 80, 143)


def test_presence_blocking_and_deleting(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    for choice, seen, colour in [("Busy", "Busy", ROSE), ("Away", "Away", AMBER), ("Appear offline", "Offline", None)]:
        bob.go("Change presence", choice)
        alice.see_presence(bob, seen)
        if colour:  # Away and Busy each have their own.
            assert shows_colour(alice.main, colour, around_initial(alice.main, "B")), seen
            assert not shows_colour(alice.main, ROSE if colour == AMBER else AMBER, around_initial(alice.main, "B"))
    alice.act(bob, "Call")
    alice.main.see("Bob is offline.")
    bob.go("Change presence", "Online")
    alice.see_presence(bob, "Online")
    alice.main.see_no("Bob is offline.")  # Once untrue, the refusal goes by itself.

    alice.act(bob, "Block")
    alice.see_presence(bob, "Blocked")
    bob.see_presence(alice, "Offline")
    alice.act(bob, "Unblock")
    bob.see_presence(alice, "Online")
    alice.see_presence(bob, "Online")

    # The last item of the menu under the right button. Its question has the keyboard that the menu had.
    alice.main.click("Bob", button=3)
    menu = re.compile(r'"iLumerio": .* \d+x3\d\d\+')
    wait_until(lambda: menu.search(alice.display.run("xwininfo", "-root", "-children").stdout), "the menu")
    alice.display.key("Up", "Return")
    alice.main.see("Delete Bob?")
    alice.main.key("Escape")
    alice.main.see_no("Delete Bob?")
    alice.act(bob, "Delete")
    alice.main.see("Delete Bob?")
    # Deleting looks like what it is.
    x, y, width, height = alice.main.find("Delete")["box"]
    red = alice.main.screenshot().getpixel((x + width - 8, y + height // 2))
    assert red[0] > 150 > 2 * max(red[1:]), red
    alice.main.click("Delete")
    for desktop in (alice, bob):
        desktop.main.see("You have no contacts yet.")

    for end_request in [lambda: bob.main.click("Decline"), lambda: alice.act(bob, "Withdraw")]:
        alice.add_contact("bob")
        bob.main.see("alice wants to add you")
        end_request()
        for desktop in (alice, bob):
            desktop.main.see("You have no contacts yet.")


def test_tab_and_shift_tab_go_through_the_buttons_of_a_contact_in_order(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    alice.main.click("Bob")
    alice.main.key("Tab", "Tab", "Tab", "shift+Tab", "shift+Tab", "space")  # Chat, Call, More, Call, Chat.
    alice.window("IM.bob")


def test_a_request_that_comes_while_another_page_is_open_marks_the_contacts_tab(rig):
    service = Service(rig.host("service"))
    alice, bob = (Desktop(rig.host(name), service, sound=False) for name in ("alice", "bob"))
    for desktop in (alice, bob):
        WebUser(service, desktop.host, desktop.id)
        desktop.start_signed_in()
    bob.go("Inbox")
    alice.add_contact("bob")
    bob.main.see("Contacts: 1 new")
    bob.go("Contacts")
    bob.main.click("Accept")
    bob.main.see_no("Contacts: 1 new")


def test_a_request_waits_for_someone_who_is_signed_out(rig):
    service = Service(rig.host("service"))
    alice, bob = (Desktop(rig.host(name), service, sound=False) for name in ("alice", "bob"))
    for desktop in (alice, bob):
        WebUser(service, desktop.host, desktop.id)
    alice.start_signed_in().go("Add a contact")
    alice.main.fill("User name or e-mail address", "bobby\n")
    alice.main.see("Nobody has that user name.")
    alice.main.key("BackSpace", "BackSpace", "Return")
    alice.see_presence(bob, "Waiting for an answer")

    bob.start_signed_in().go("Accept")
    alice.see_presence(bob, "Online")
    bob.see_presence(alice, "Online")


def test_the_keyboard_reaches_a_contacts_card_and_a_ring_tone_is_kept(rig):
    alice, _, carol = friends(rig, "alice", "bob", "carol", sound=False)
    alice.main.key("ctrl+f", "c", "a")
    alice.main.see_no("Bob")
    alice.main.key("Down", "Tab", "Tab", "Tab", "Return")  # Past Chat and Call, to More.
    alice.main.see("Actions for Carol")
    alice.go("Ring tone", "Choose a file")
    alice.choose(ROOT / "Tones/ringing.mp3")
    alice.main.see("ringing.mp3")
    alice.go("Save")

    alice.stop()
    alice.start_signed_in().see_presence(carol, "Online")
    alice.act(carol, "Ring tone")
    alice.main.see("ringing.mp3")


def test_a_new_picture_and_message_reach_a_contact(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)

    def face_of_alice():
        x, y, _, height = bob.main.find("Alice")["box"]
        return bob.main.screenshot().getpixel((x + 16, y + height - 28))

    def is_near(colour):
        return all(abs(shown - wanted) < 20 for shown, wanted in zip(face_of_alice(), colour))

    without = face_of_alice()
    alice.go("My profile")
    for colour in [(250, 0, 250), (0, 250, 0)]:
        Image.new("RGB", (200, 180), colour).save(alice.host.folder / "face.png")
        alice.go("Choose a picture")
        alice.choose(alice.host.folder / "face.png")
        wait_until(lambda: is_near(colour), "the picture")
    alice.go("Remove the picture")
    wait_until(lambda: is_near(without), "the picture to go")

    alice.main.fill("Personal message", "Back at five\n")
    bob.see_presence(alice, "Online · Back at five")


def test_markup_from_others_is_shown_as_text_and_fetches_nothing(rig):
    service = Service(rig.host("service"))
    trap = service.host.socket(socket.SOCK_STREAM, 8080)
    trap.listen()
    markup = f'<img src="http://{service.address}:8080/x.png"> Привет 你好 &amp;'

    alice = Desktop(rig.host("alice"), service, sound=False)
    user, other = (WebUser(service, alice.host, login).sign_in() for login in ("alice", "mallory"))
    user.befriend(other)
    other.call("setProfile", displayName=markup.replace(";", ""), customMessage=markup)
    other.call("storeOfflineMessage", to="alice", text=markup)
    user.call("addCallLog", sipId="mallory", status="Missed", duration="0", startTime="2024/02/05 09:03:07")
    user.call("signOut")

    alice.start_signed_in().main.see(markup)
    alice.go("Inbox")
    for counter, destination, window, text in [("1 new", "Offline messages", "OFFLINEMSGS", markup),
                                               ("1 missed", "Calls", "CALLLOGS", markup.replace(";", ""))]:
        alice.main.see(counter)
        alice.go(destination)
        window = alice.window(window)
        window.see(text)
        alice.main.see_no(counter)
        window.click("Delete")
        window.see_no(text)

    trap.setblocking(False)
    with pytest.raises(BlockingIOError):
        trap.accept()


# Ways of setting the list moving that leave it moving once the pointer is still, as xdotool's words.
SCROLLING = {
    "wheel": ["click", "--repeat", 8, "--delay", 16, 5],
    "flick": ["mousedown", 1, *(["mousemove_relative", "--", 0, -40, "sleep", 0.01] * 5), "mouseup", 1],
}


@pytest.mark.parametrize("scrolling", SCROLLING)
def test_the_row_under_a_still_pointer_has_its_buttons_once_the_list_stops(rig, scrolling):
    service = Service(rig.host("service"))
    WebUser(service, service.host, "alice")
    with sqlite3.connect(next(service.data.glob("*.db"))) as database:
        for login in (f"user{number:02}" for number in range(60)):
            database.execute("INSERT INTO users (sipId, displayName, passwordHash, aid) VALUES (?1, ?1, '', ?1)", [login])
            database.execute("INSERT INTO relations VALUES ('alice', ?1, 'Active'), (?1, 'alice', 'Active')", [login])
    alice = Desktop(rig.host("alice"), service, sound=False).start_signed_in()
    alice.main.point("user03")
    alice.main.see("More for user03")

    # The rows pass under the pointer; the one under it once the list stops is the one to act on. The pointer's row
    # can follow the last step of the motion by a frame, so the buttons are waited for on that row.
    alice.display.xdotool(*SCROLLING[scrolling])
    pointer = dict(word.split(":") for word in alice.display.xdotool("getmouselocation").split())
    left, top, _, _ = alice.display.geometry(alice.main.id)
    x, y = int(pointer["x"]) - left, int(pointer["y"]) - top

    def buttons_of_the_row_under_the_pointer():
        items = alice.main.items()
        [name] = [item["name"] for item in items if re.fullmatch(r"user\d\d", item["name"])
                  and item["box"][0] <= x < item["box"][0] + item["box"][2]
                  and item["box"][1] <= y < item["box"][1] + item["box"][3]] or [None]
        names = {item["name"] for item in items}
        return {f"Chat with {name}", f"Call {name}", f"More for {name}"} <= names and name

    name = wait_until(buttons_of_the_row_under_the_pointer, "the buttons of the row under the pointer")
    assert name > "user03"
    more = f"More for {name}"
    alice.main.click(more)
    alice.main.see(f"Actions for {name}")
