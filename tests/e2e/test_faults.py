"""Faults during a call and a transfer: the client goes on, says what happened, keeps what it had, and recovers."""

import os
import struct

from rig import ROOT, wait_until
from rig.desktop import PEER_GONE, fill_disk, friends, group_chat, stored_files
from rig.sound import speech

STOPPED = "Not completed: cancelled, or the connection to"
FULL_DISK_PREFERENCES = ("Your preferences could not be saved, and they apply only until you quit. "
                         "Make room on the disk, then save them again.")


def call(caller, callee):
    caller.act(callee, "Call")
    callee.window("CALL").click("Answer")
    caller.window("CALL").see("Connected")
    return caller.window("CALL"), callee.window("CALL")


def send_file(sender, receiver, megabytes):
    """Waits until the receiver has begun to take it."""
    file = sender.host.folder / "large.bin"
    file.write_bytes(os.urandom(megabytes << 20))
    sender.act(receiver, "Send a file")
    sender.choose(file)
    receiver.window("FILETRANSFER").click("Accept")
    receiver.window("FILETRANSFER").see(f"of {megabytes}.00 MB")
    return sender.window("FILETRANSFER"), receiver.window("FILETRANSFER")


def hang_up(window):
    window.click("Hang up")
    window.see_no("Hang up")


def see_lost(window, name):
    """The call has ended by itself, saying why."""
    window.see(f"The connection to {name} was lost, so the call has ended.", timeout=PEER_GONE)
    window.see_no("Hang up")


def call_again(caller, callee):
    """Once each sees the other online, a call between them connects and ends on both sides."""
    caller.see_presence(callee, "Online")
    callee.see_presence(caller, "Online")
    ours, theirs = call(caller, callee)
    hang_up(theirs)
    ours.see_no("Hang up")


def test_a_killed_peer_is_noticed_and_called_again_when_back(rig):
    alice, bob = friends(rig, "alice", "bob")
    hers, _ = call(alice, bob)
    # Keeps the transfer from finishing first. Only what comes to Bob is lost: his end stops trying to connect 10 s
    # after he accepts, and a lost acceptance goes again only 1.5, 4.5 and 8.5 s after the first, so loss of what he
    # sends would now and then end the transfer before it starts.
    bob.host.lose(10, going=False)
    sending, _ = send_file(alice, bob, 50)
    bob.process.kill()
    bob.host.heal()

    see_lost(hers, "Bob")
    alice.see_presence(bob, "Offline")
    sending.see(STOPPED)

    bob.start_signed_in()
    call_again(alice, bob)


def test_a_cut_link_is_told_and_the_client_signs_in_again_when_it_is_back(rig):
    alice, bob = friends(rig, "alice", "bob")
    hers, his = call(alice, bob)
    alice.main.click("Bob", count=2)
    alice.window("IM.bob").fill("Message", "Before the cut\n")
    bob.window("IM.alice").see("Before the cut")

    alice.host.link_down()
    alice.main.see("The network connection is lost. You will be signed in again as soon as it is back.")
    see_lost(his, "Alice")
    bob.see_presence(alice, "Offline")

    alice.host.link_up()
    alice.main.see("Add a contact")
    call_again(bob, alice)


def test_the_service_killed_during_a_call(rig):
    alice, bob = friends(rig, "alice", "bob")
    hers, his = call(alice, bob)
    alice.service.process.kill()

    hang_up(hers)  # Peers need no service for a call of their own.
    his.see_no("Hang up")
    alice.sign_in_past_a_dead_service()
    alice.see_presence(bob, "Online")
    bob.see_presence(alice, "Online")
    call(alice, bob)


def test_loss_and_a_vanished_sound_server_spoil_neither_the_call_nor_the_transfer(rig):
    alice, bob = friends(rig, "alice", "bob")
    hers, his = call(alice, bob)
    alice.host.lose(5, coming=False)  # Not Bob's acceptance of the file, as in the test above.
    words = speech("one two three four five, can you hear me")
    alice.sound.say(words, repeat=100)
    bob.sound.wait_to_hear(words)

    sending, receiving = send_file(alice, bob, 10)
    receiving.see("Received from Alice", timeout=120)
    sending.see("Sent to Bob")

    bob.sound.stop()
    his.see("Your sound stopped working, so you can neither hear nor be heard.")
    hers.click("Mute")
    hers.click("Unmute")
    hang_up(his)
    hers.see_no("Hang up")
    alice.host.heal()
    hers, his = call(alice, bob)
    his.see("No microphone was found")  # Without a sound server there are no devices.
    hang_up(hers)


def test_a_full_disk_stops_the_transfer_and_keeps_the_settings(rig):
    alice, bob = friends(rig, "alice", "bob")
    received = bob.folder / "ReceivedFiles"
    bob.host.run("mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", received)
    settings = {path: path.read_bytes() for path in bob.folder.glob("*.cfg")}

    file = alice.host.folder / "large.bin"
    file.write_bytes(os.urandom(10 << 20))
    alice.act(bob, "Send a file")
    alice.choose(file)
    receiving = bob.window("FILETRANSFER")
    receiving.click("Accept")
    receiving.see("Not received from Alice: the disk is full. Make room and ask them to send it again.", timeout=90)
    alice.window("FILETRANSFER").see(STOPPED)
    assert {path: path.read_bytes() for path in bob.folder.glob("*.cfg")} == settings
    # The disk is mounted inside Bob's host only; what was received of the file is gone from it.
    assert not bob.host.run("find", received, "-type", "f").stdout

    bob.host.run("umount", received)
    hers, his = call(alice, bob)
    hang_up(his)


def test_a_group_chat_tells_of_a_killed_guest_and_ends_when_the_host_is_cut_off(rig):
    alice, bob, carol = friends(rig, "alice", "bob", "carol", sound=False)
    host, bobs, carols = group_chat(alice, bob, carol)

    carol.process.kill()
    host.see("Carol left", timeout=PEER_GONE)
    bobs.see("Carol left")
    bobs.fill("Message", "Still here\n")
    host.find("Still here")

    bob.hold_toasts()
    alice.host.link_down()
    bobs.wait_closed(timeout=PEER_GONE)
    bob.see_toast("The host ended the group chat.")
    alice.host.link_up()
    alice.main.see("Add a contact")


def test_changes_that_a_full_disk_refuses_are_told_and_the_old_files_kept(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    bob.go("Explore", "My albums")
    albums = bob.window("MYALBUMS")
    albums.click("New album")
    albums.fill("Name", "Kept\n")
    albums.see("This album is empty.")

    def stored():
        return {pattern: stored_files(bob, pattern) for pattern in ("*.c*g", "*.album", "*.ringtone")}

    before = stored()
    assert before["*.album"]
    small = fill_disk(bob)
    albums.click("New album")
    albums.fill("Name", "Lost\n")
    albums.see("Your albums could not be saved, and this change lasts only until you quit.")
    bob.go("Contacts")
    bob.act(alice, "Ring tone")
    bob.go("Choose a file")
    bob.choose(ROOT / "Tones/ringing.mp3")
    bob.go("Save")
    bob.main.see(FULL_DISK_PREFERENCES)
    bob.stop()
    assert stored() == before
    # A sign-in stores the login and the devices.
    bob.start_signed_in().main.see(FULL_DISK_PREFERENCES)
    bob.stop()
    assert stored() == before

    bob.host.run("umount", bob.folder)
    bob.host.run("umount", small)
    bob.start_signed_in().go("Explore", "My albums")
    bob.window("MYALBUMS").see("Kept")


def test_a_call_recording_that_a_full_disk_refuses_is_told_and_may_start_again(rig):
    alice, bob = friends(rig, "alice", "bob")
    hers, his = call(alice, bob)
    small = fill_disk(bob)
    his.click("Record")
    bob.choose(bob.folder / "refused.wav")
    his.see("The call is not being recorded: its file cannot be written.")
    his.see("Record")
    assert not bob.host.run("find", bob.folder, "-name", "refused.wav").stdout  # The disk is inside Bob's host.

    bob.host.run("umount", bob.folder)
    bob.host.run("umount", small)
    recording = bob.host.folder / "call.wav"
    his.click("Record")
    bob.choose(recording)
    wait_until(lambda: recording.exists() and recording.stat().st_size > 44, "the recording to reach its file")
    his.click("Stop")
    his.see("Record")
    hang_up(hers)


def test_a_call_recording_that_fills_the_disk_stops_saying_so_and_keeps_what_it_has(rig):
    alice, bob = friends(rig, "alice", "bob")
    hers, his = call(alice, bob)
    small = bob.host.folder / "small"
    small.mkdir()
    bob.host.run("mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", small)  # Inside Bob's host only.
    recording = small / "call.wav"

    def size():
        return int(bob.host.run("stat", "-c", "%s", recording, check=False).stdout or 0)

    his.click("Record")
    bob.choose(recording)
    wait_until(lambda: size() > 16000, "a second of the recording to reach its file")
    bob.host.run("dd", "if=/dev/zero", f"of={small / 'filler'}", "bs=4k", check=False)
    his.see("The recording stopped because the disk is full. What was recorded until then is kept.")
    his.see("Record")

    wave = bob.host.run("cat", recording, text=False).stdout
    riff, data = struct.unpack_from("<I", wave, 4)[0], struct.unpack_from("<I", wave, 40)[0]
    assert wave[:4] == b"RIFF" and (riff, data) == (len(wave) - 8, len(wave) - 44) and data >= 16000
    bob.host.run("rm", small / "filler")
    his.click("Record")
    bob.choose(small / "again.wav")
    his.see("Stop")  # A call whose recording stopped may be recorded again.
    hang_up(hers)
