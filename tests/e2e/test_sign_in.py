"""Whatever keeps the user from being signed in is said in a sentence, and the client stays usable."""

import socket
import time

import pytest

from rig import program, wait_until
from rig.desktop import Desktop
from rig.service import Service
from rig.web import PASSWORD, WebUser


@pytest.fixture
def service(rig):
    service = Service(rig.host("service"))
    WebUser(service, service.host, "alice")
    return service


def test_refusals_are_explained_and_the_next_attempt_works(rig, service):
    alice = Desktop(rig.host("alice"), service, sound=False).start()
    alice.main.fill("User name or e-mail address", "Alice\tnot her password\n")
    alice.main.see("The user name or the password is wrong.")

    # A password longer than its field scrolls by whole dots: none is cut short where the dots begin, 12 pixels in.
    alice.main.fill("Password", "a password that is a good deal longer than its field can show")
    [(x, *_)] = [item["box"] for item in alice.main.items() if item["text"] == "Password"]  # Its caption.
    _, y, _, height = alice.main.find("Password")["box"]  # The line of its text, which runs on unseen.
    edge = alice.main.screenshot().crop((x + 2, y, x + 13, y + height))
    assert max(max(pixel) for _, pixel in edge.getcolors(1 << 16)) < 100

    service.stop()
    alice.main.fill("Password", PASSWORD + "\n")
    alice.main.see("The service cannot be reached.")

    service.start()
    alice.main.click("Sign in")
    alice.main.see("You have no contacts yet.")

    service.stop()
    alice.go("Add a contact")
    alice.main.fill("User name or e-mail address", "bob\n")
    alice.main.see("The service cannot be reached.")
    alice.go("Cancel", "Menu", "Quit")
    assert alice.process.wait() == 0


def test_the_home_screen_is_shown_whole_so_that_a_click_at_once_reaches_its_control(rig, service):
    """It is built a slice at a time after signing in; shown in the making, its controls would still be moving."""
    alice = Desktop(rig.host("alice"), service, sound=False).start("-u", "alice", "-p", PASSWORD)

    def home():
        screen = alice.screen("MAIN")
        menu = next((item for item in screen["items"] if item["name"] == "Menu"), None) if screen else None
        return menu and (menu, screen["building"])

    menu, building = wait_until(home, "the home screen", interval=0)
    # Nothing of it is still being made once it is in sight: none of the parts that are made in steps of their own.
    assert building == 0
    x, y, width, height = menu["box"]
    alice.display.click(alice.main.id, x + width // 2, y + height // 2)
    alice.main.click("Preferences")
    alice.window("PREFS")
    assert alice.main.find("Menu")["box"] == menu["box"]


@pytest.mark.parametrize("page", ["DialPage", "InboxPage", "ExplorePage"])
def test_the_home_screen_waits_for_each_page_that_is_made_out_of_sight(rig, service, page):
    """Those pages are made on their own, after the rest. Here one of them imports a folder whose description the test
    holds back for longer than the rest of the home screen takes to be made."""
    host = rig.host("alice")
    listener = host.socket(socket.SOCK_STREAM)
    listener.listen()
    source = program("ilumerio-driver").parents[1] / "share/ilumerio/UI/main" / f"{page}.qml"
    held = f'import "http://{host.address}:{listener.getsockname()[1]}/held/"'
    host.replace_file(source, source.read_text().replace("import QtQuick\n", f"import QtQuick\n{held}\n", 1))
    alice = Desktop(host, service, sound=False).start("-u", "alice", "-p", PASSWORD)
    request, _ = listener.accept()  # The page has begun to be made.
    with request:
        watched = time.monotonic() + 3
        while time.monotonic() < watched:
            assert not alice.main.shows("Menu"), f"the home screen was shown before its {page} was made"
        description = b"Unused 1.0 Unused.qml\n"  # A folder that offers no type is taken for a missing module.
        request.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(description), description))
        alice.main.see("Menu")


def test_a_lost_network_is_reported_and_its_return_signs_in_again(rig, service):
    alice = Desktop(rig.host("alice"), service, sound=False).start_signed_in()
    alice.host.ip("address flush dev eth0")
    alice.main.see("The network connection is lost.")
    alice.host.ip(f"address add {alice.host.address}/16 dev eth0")
    alice.host.link_up()
    alice.main.see("You have no contacts yet.")


def test_signing_in_elsewhere_signs_out_here(rig, service):
    first, second = (Desktop(rig.host(name), service, sound=False) for name in ("alice", "laptop"))
    first.start_signed_in()
    second.id = first.id
    second.start_signed_in()
    first.main.see("You have signed in on another computer")

    first.main.fill("Password", PASSWORD + "\n")
    first.main.see("You have no contacts yet.")
    second.main.see("You have signed in on another computer")


def test_a_broken_tunnel_is_reported_and_the_client_signs_in_again(rig, service):
    host = rig.host("alice")
    host.drop("meta l4proto udp")
    alice = Desktop(host, service, sound=False).start_signed_in()
    host.run("ss", "-K", "dst", service.address, "dport", "=", str(service.tunnel_port))
    alice.main.see("The connection to the service broke. Signing in again")
    alice.main.see("you have been signed in again")
    alice.main.see("Add a contact")
