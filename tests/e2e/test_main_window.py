"""What the main window does by itself: recordings, the sender's side of a stream, the weather and upgrades."""

import base64
import json
import re
import signal

from rig import ROOT, wait_until
from rig.desktop import Desktop, friends
from rig.service import Service
from rig.sound import decode, likeness, speech
from rig.web import WebUser


def record(desktop, seconds, finish, meanwhile=lambda: None):
    desktop.go("Record")
    meanwhile()
    wait_until(lambda: any(item["text"] >= f"0:0{seconds}" for item in desktop.main.items() if item["text"][:2] == "0:"),
               "the recording to be long enough", interval=0.2)
    desktop.go(finish)


def microphone_level(desktop):
    return next((int(item["name"].rpartition(" ")[2]) for item in desktop.main.items()
                 if item["name"].startswith("Microphone level ")), None)


def test_messages_and_the_video_profile_are_recorded_and_arrive(rig):
    alice, bob = friends(rig, "alice", "bob")
    spoken = speech("please call me back")
    alice.sound.say(spoken, repeat=40)
    alice.act(bob, "Voice message")
    alice.main.fill("Subject", "Lunch & more")
    bob.hold_toasts()
    record(alice, 4, "Send", lambda: wait_until(lambda: (microphone_level(alice) or 0) > 0, "the meter to move"))
    # A notice of what went well goes by itself.
    alice.main.see("Your message for Bob has been sent.")
    alice.main.see_no("Your message for Bob has been sent.")
    bob.see_toast("New voice message from Alice")
    bob.go("Inbox")
    bob.main.see("1 new")

    # The list says how long the message is, and playing it shows how far it has come, until it has been heard.
    bob.go("Voice messages")
    messages = bob.window("VOICEMSG")
    messages.see("Lunch & more")
    [length] = [item["text"] for item in messages.items() if "Lunch & more" in item["text"]]
    seconds = int(re.search(r"· 0:(\d\d) ·", length)[1])
    assert 4 <= seconds <= 6, length
    messages.click("Play")
    messages.see(f"of 0:{seconds:02}")
    messages.find("Stop")
    messages.find("Play")
    messages.see_no(f"of 0:{seconds:02}")
    messages.close()
    bob.main.see_no("1 new")  # It has been heard.

    alice.act(bob, "Video message")
    record(alice, 1, "Send")
    bob.main.see("1 new")

    alice.go("My profile", "Record a video profile")
    record(alice, 1, "Save")
    alice.main.see("Your video profile has been saved.")
    bob.go("Contacts")
    bob.main.point("Alice")
    bob.go("More for Alice")
    bob.main.find("Video profile")

    user = WebUser(bob.service, bob.host, "bob", create=False).sign_in()
    [message] = user.call("listMessages", kind="voice")["messages"]
    assert message["text"] == "Lunch & more"
    wav = base64.b64decode(user.call("getVoiceMessage", id=message["id"])["data"].replace("_", "+"))
    assert likeness(decode("-", input=wav), spoken) > 0.6


def test_a_message_that_a_silent_service_never_takes_fails(rig):
    alice, bob = friends(rig, "alice", "bob")
    alice.act(bob, "Voice message")
    alice.go("Record")
    alice.main.see("0:01")
    service = alice.service.process
    service.signal(signal.SIGSTOP)  # Its sockets still take connections, and nothing answers on them.
    try:
        alice.go("Send")

        def hurried_and_told():
            alice.process.send("CLOCK\t31000")
            alice.process.expect("^CLOCK\t")
            return alice.main.shows("The service did not take the recording.")

        wait_until(hurried_and_told, "the upload to be given up", interval=0.5)
    finally:
        service.signal(signal.SIGCONT)


def test_a_recording_is_discarded_only_when_the_user_says_so(rig):
    alice, bob = friends(rig, "alice", "bob")
    pictures = alice.folder / "pics"
    before = set(pictures.iterdir()) if pictures.exists() else set()
    alice.act(bob, "Voice message")
    alice.go("Cancel")  # Nothing recorded yet: nothing to ask.
    alice.main.see("Add a contact")

    alice.act(bob, "Voice message")
    alice.go("Record")
    alice.main.see("0:01")
    for leave in lambda: alice.go("Cancel"), lambda: alice.main.key("Escape"):
        leave()
        alice.main.see("Discard the recording?")
        alice.go("Cancel")
        alice.main.see_no("Discard the recording?")
        alice.main.find("Stop")  # It goes on.
    alice.go("Stop")
    alice.go("Cancel")
    alice.go("Discard")
    alice.main.see("Add a contact")
    wait_until(lambda: set(pictures.iterdir()) == before, "the recording to be deleted")


def test_the_sender_sees_a_stream_and_stops_it_or_is_told_that_it_was_declined(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    alice.act(bob, "Stream audio")
    alice.choose(ROOT / "Tones/ringing.mp3")
    alice.main.see("Streaming ringing.mp3 to Bob")
    window = bob.window("ASTREAM.*")
    bob.hold_toasts()
    alice.go("Stop")
    alice.main.see_no("Streaming")
    window.wait_closed()
    bob.see_toast("The stream from Alice has ended.")
    alice.main.see_no("The stream of ringing.mp3")

    alice.act(bob, "Stream audio")
    alice.choose(ROOT / "Tones/ringing.mp3")
    bob.window("ASTREAM.*").click("Decline")
    alice.main.see("The stream of ringing.mp3 to Bob has ended.")
    alice.main.see_no("Streaming")


def test_weather_and_upgrades_come_from_the_services_lists(rig):
    service = Service(rig.host("service"))
    WebUser(service, service.host, "alice")
    (service.data / "weather.json").write_text(json.dumps([
        {"icao": "EDDH", "name": "Hamburg", "metar": "EDDH 261320Z 27012KT 9999 FEW030 07/03 Q1012"},
        {"icao": "BIRK", "name": "Reykjavík", "metar": "BIRK 261300Z 05015KT 9999 SCT040 M04/M09 Q0998"}]))
    files = service.data / "files"
    files.mkdir(exist_ok=True)
    (files / "unsigned").write_text("#!/bin/sh\n")
    (service.data / "upgrades.json").write_text(json.dumps(
        [{"version": version, "url": "files/unsigned"} for version in ("2.99.0", "3.10.0", "3.2.0")]))

    # What the README tells whoever runs the service, step by step.
    key = service.host.folder / "upgrade.pem"
    service.host.run("openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", key)
    public = service.host.run("openssl", "pkey", "-pubout", "-in", key).stdout
    config = service.config_file.read_text()
    service.config_file.write_text(config.replace("<UpgradeKey></UpgradeKey>", f"<UpgradeKey>{public}</UpgradeKey>"))

    alice = Desktop(rig.host("alice"), service, sound=False).start_signed_in()
    alice.main.see("Version 3.10.0 is available.")
    alice.go("Install")
    alice.main.see("The upgrade could not be downloaded, or is not properly signed.")

    alice.go("Dismiss", "Not now", "Explore", "Weather", "Reykjavík", "Choose")
    alice.main.see("-4 °C")
    alice.stop()

    installed = alice.host.folder / "installed"
    (files / "setup").write_text(f'#!/bin/sh\nprintf %s "$0" > {installed}\n')
    service.host.run("openssl", "dgst", "-sha256", "-sign", key, "-out", files / "setup.sig", files / "setup")
    (service.data / "upgrades.json").write_text(json.dumps([{"version": "3.11.0", "url": "files/setup"}]))

    alice.start_signed_in().main.see("-4 °C")
    alice.main.see("Version 3.11.0 is available.")
    alice.go("Install")
    assert alice.process.wait() == 0
    wait_until(installed.exists, "the installer")
    [copy] = alice.host.folder.glob("Documents/Temp/*")
    assert installed.read_text() == str(copy) and copy.read_bytes() == (files / "setup").read_bytes()


def test_a_visibility_written_apart_from_its_unit_is_no_temperature(rig):
    service = Service(rig.host("service"))
    WebUser(service, service.host, "alice")
    (service.data / "weather.json").write_text(json.dumps([
        {"icao": "KSFO", "name": "San Francisco", "metar": "KSFO 261356Z 28004KT 1/4 SM FG OVC002 09/09 A3002"}]))
    alice = Desktop(rig.host("alice"), service, sound=False).start_signed_in()
    alice.go("Explore", "Weather", "San Francisco", "Choose")
    alice.main.see("San Francisco: 9 °C")
