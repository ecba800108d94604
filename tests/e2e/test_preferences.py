"""The preferences window, with real devices and a real provider behind it."""

import time

import pytest

from rig import wait_until
from rig.desktop import Desktop
from rig.kamailio import Kamailio
from rig.service import Service
from rig.sipp import SDP, Sipp, pause, receive, reply, send
from rig.sound import speech
from rig.web import WebUser


@pytest.fixture
def service(rig):
    service = Service(rig.host("service"))
    WebUser(service, service.host, "alice")
    return service


def preferences(desktop, page):
    desktop.go("Menu", "Preferences")
    window = desktop.window("PREFS")
    window.click(page)
    return window


def test_escape_closes_the_window(rig, service):
    alice = Desktop(rig.host("alice"), service, sound=False).start_signed_in()
    window = preferences(alice, "Sound")
    window.key("Escape")
    window.wait_closed()


def brightest(window, text):
    """The brightest value of any colour in the box of a visible text."""
    [(x, y, width, height)] = [item["box"] for item in window.items() if item["text"] == text]
    return max(max(pixel) for _, pixel in window.screenshot().crop((x, y, x + width, y + height)).getcolors(1 << 16))


def test_a_tool_tip_gives_way_to_the_menu_of_its_button(rig, service):
    alice = Desktop(rig.host("alice"), service, sound=False).start_signed_in()

    def tipped():
        return any(item["text"] == "Menu" for item in alice.main.items())

    alice.main.click("Menu")
    alice.main.find("Preferences")
    # The tip would come half a second after the pointer arrived, over the menu. Nothing but time can show that it
    # does not, so this watches for four times as long.
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline:
        assert not tipped()


def test_the_device_tests_work_and_settings_outlive_the_client(rig, service):
    alice = Desktop(rig.host("alice"), service).start_signed_in("--camera-colour=ff00ff")
    window = preferences(alice, "Sound")
    heard = alice.sound.listen()
    window.click("Test: Speaker")
    wait_until(lambda: heard.samples().max() > 20, "the test sound")

    window.click("Test: Microphone")
    alice.sound.say(speech("one two three, can you hear me"), repeat=30)
    wait_until(lambda: any(window.shows(f"Microphone level {level}") for level in range(1, 10)), "the meter to move")

    window.click("Camera")
    window.click("Test")
    wait_until(lambda: (pixel := window.screenshot().getpixel((365, 260)))[0] > 200 > pixel[1], "the camera's picture")

    # The words between the idle settings fade with them while they are off.
    window.click("General")
    window.see("after")
    faded = brightest(window, "after")
    window.click("Change my presence when I am idle")
    wait_until(lambda: brightest(window, "after") > 1.5 * faded, "the idle settings to brighten")
    for setting in ("Play a sound when a message arrives", "Idle time", "5 minutes", "Save"):
        window.click(setting)
    window.wait_closed()

    alice.stop()
    window = preferences(alice.start_signed_in(), "General")
    window.see("5 minutes")
    assert not window.find("Play a sound when a message arrives")["checked"]
    assert window.find("Play a sound when a contact comes online")["checked"]


def test_only_the_levels_that_the_user_saved_reach_the_system(rig, service):
    alice = Desktop(rig.host("alice"), service)
    sound = alice.sound

    def volume(kind, name):
        return int(sound.pactl(f"get-{kind}-volume", name).split("/")[0].split()[-1])

    sound.pactl("set-sink-volume", "speaker", "39322")
    sound.pactl("set-source-volume", "microphone", "26214")
    window = preferences(alice.start_signed_in(), "Sound")
    # Nothing saved: the system's levels are shown, and a test leaves them.
    window.see("60 %")
    window.see("40 %")
    heard = sound.listen()
    window.click("Test: Speaker")
    wait_until(lambda: heard.samples().max() > 20, "the test sound")
    assert volume("sink", "speaker") == 39322

    # A level that is tried is heard at once, and a cancel gives back the one there was.
    window.click("Volume: Speaker")
    wait_until(lambda: volume("sink", "speaker") != 39322, "the speaker's new level")
    window.click("Cancel")
    window.wait_closed()
    wait_until(lambda: volume("sink", "speaker") == 39322, "the speaker's old level")

    # Saved as it was shown, a level is no choice.
    window = preferences(alice, "Sound")
    window.click("Save")
    window.wait_closed()
    assert "<SpeakerVolume></SpeakerVolume>" in (alice.folder / "iLumerio.cfg").read_text()

    # Moved and brought back to where it started, it is one: the user chose it.
    window = preferences(alice, "Sound")
    window.click("Volume: Speaker")
    for _ in range(20):
        if window.shows("60 %"):
            break
        window.key("Right" if window.shows("55 %") or not window.shows("65 %") else "Left")
    window.see("60 %")
    window.click("Save")
    window.wait_closed()
    assert "<SpeakerVolume>60</SpeakerVolume>" in (alice.folder / "iLumerio.cfg").read_text()

    # A saved level is given back at every sign-in; the microphone's, never saved, stays the system's.
    window = preferences(alice, "Sound")
    window.click("Volume: Speaker")
    window.click("Save")
    window.wait_closed()
    saved = volume("sink", "speaker")
    assert saved != 39322 and volume("source", "microphone") == 26214
    alice.stop()
    sound.pactl("set-sink-volume", "speaker", "10000")
    alice.start_signed_in()
    wait_until(lambda: volume("sink", "speaker") == saved, "the saved level")
    assert volume("source", "microphone") == 26214

    # A level tried on one speaker and saved for another is the other's alone.
    window = preferences(alice, "Sound")
    window.click("Volume: Speaker")
    window.key("Right")
    wait_until(lambda: volume("sink", "speaker") != saved, "the tried level")
    window.click("Speaker")
    window.click("Room")
    window.click("Save")
    window.wait_closed()
    assert "<Speaker>Room</Speaker>" in (alice.folder / "iLumerio.cfg").read_text()
    wait_until(lambda: volume("sink", "room") != 65536, "the level saved for the other speaker")
    assert volume("sink", "speaker") == saved


def test_missing_devices_are_named(rig, service):
    alice = Desktop(rig.host("alice"), service, sound=False).start_signed_in("--no-camera")
    window = preferences(alice, "Sound")
    window.see("No microphone was found.")
    window.click("Camera")
    window.see("No camera was found.")
    window.click("Save")
    window.wait_closed()

    alice.go("My profile", "Record a video profile", "Record")
    alice.main.see("The camera cannot be used.")


def test_a_number_is_called_through_the_dial_out_account(rig, service):
    gateway = rig.host("gateway")
    sipp = Sipp(gateway, [receive("INVITE"), reply("200 OK", SDP, tag=True), receive("ACK"), receive("BYE"), reply("200 OK")])
    provider = Kamailio(rig.host("provider"), routes={"5550123": f"{gateway.address}:5060"})

    alice = Desktop(rig.host("alice"), service).start_signed_in()
    window = preferences(alice, "Dial-out")
    window.fill("User name", "5551")
    window.click("Save")
    window.see("Enter your provider's domain")
    for field, text in [("Password", provider.password), ("Domain", provider.domain), ("Proxy", provider.address)]:
        window.fill(field, text)
    window.click("Save")
    window.wait_closed()

    alice.stop()
    alice.start_signed_in()
    wait_until(lambda: provider.registered() == ["5551"], "the registration")
    alice.go("Dial pad", *"5550123", "Call the number")
    wait_until(lambda: "ACK sip:" in sipp.messages(), "the call to be answered")
    alice.window("CALL").click("Hang up")
    sipp.finish()


def test_the_balance_that_the_providers_balance_server_tells_is_on_the_dial_pad(rig, service):
    gateway = rig.host("gateway")
    provider = Kamailio(rig.host("provider"), routes={"balance": f"{gateway.address}:5060"})
    # The balance server answers the request with a message of its own, through the provider, as a user agent would.
    balance = Sipp(gateway, [
        receive("MESSAGE", containing="what is my balance"), reply("200 OK", tag=True),
        send("MESSAGE sip:5551@sip.test SIP/2.0", "Via: SIP/2.0/UDP [local_ip]:[local_port];branch=[branch]",
             "From: <sip:balance@[local_ip]>;tag=balance[call_number]", "To: <sip:5551@sip.test>",
             "Call-ID: balance-[call_id]", "CSeq: 1 MESSAGE", "Max-Forwards: 70", "Content-Type: text/status",
             "Content-Length: [len]\n\n<status>12.34 EUR;2027-01-31</status>"),
        pause(3000)])

    alice = Desktop(rig.host("alice"), service).start_signed_in()
    window = preferences(alice, "Dial-out")
    for field, text in [("User name", "5551"), ("Password", provider.password), ("Domain", provider.domain),
                        ("Proxy", provider.address), ("Balance server", "balance@elsewhere.test"),
                        ("Balance request", "what is my balance")]:
        window.fill(field, text)
    window.click("Save")
    window.see(f"The balance server must be a user at {provider.domain}.")
    window.fill("Balance server", f"sip:balance@{provider.domain}")  # Kept as its user name.
    window.click("Save")
    window.wait_closed()

    alice.stop()
    alice.start_signed_in()
    wait_until(lambda: provider.registered() == ["5551"], "the registration")
    alice.go("Dial pad")
    alice.main.see("Balance: 12.34 EUR")
    assert "<sip:balance@sip.test>" in balance.messages()  # Kamailio has sent it on to the balance server.
