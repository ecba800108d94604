"""Files, albums and streams between two clients, through the real windows."""

import os
import re

from PIL import Image

from rig.desktop import friends
from rig.films import BLUE, RED, make_film, see_colour
from rig.processes import wait_until
from rig.sound import make_mp3, speech
from rig.viewer import install_viewer


def offer(sender, receiver, action, path):
    sender.act(receiver, action)
    sender.choose(path)


def test_a_file_of_the_largest_size_arrives_opens_and_others_are_cancelled_and_declined(rig):
    alice, bob = friends(rig, "alice", "bob", overrides_permissions=False)
    file = alice.host.folder / "Tom & Jerry.bin"
    file.write_bytes(os.urandom(50 << 20))
    viewed = install_viewer(bob.host, "application/octet-stream")

    offer(alice, bob, "Send a file", file)
    sending, receiving = alice.window("FILETRANSFER"), bob.window("FILETRANSFER")
    sending.see("Waiting for Bob to accept · 50.00 MB")
    receiving.see("Alice wants to send you this file · 50.00 MB")
    receiving.click("Accept")
    receiving.see("Received from Alice", timeout=120)
    sending.see("Sent to Bob")
    [copy] = bob.host.folder.rglob("*Jerry*")
    assert copy.read_bytes() == file.read_bytes()
    receiving.click("Open")
    wait_until(viewed.exists, "the viewer")
    assert viewed.read_text() == str(copy)
    copy.chmod(0)
    receiving.click("Open")
    receiving.see("The operating system denied access to the specified file")
    copy.unlink()
    receiving.click("Open")
    receiving.see("The specified file was not found")

    offer(alice, bob, "Send a file", file)
    receiving.click("Decline")
    sending.see("Not sent to Bob")
    receiving.see("Not received from Alice")

    offer(alice, bob, "Send a file", file)
    # Slows the transfer, so that it cannot finish first. What Bob sends goes through: his end stops trying to connect
    # 10 s after he accepts, sooner than a lost acceptance may be sent again.
    bob.host.lose(10, going=False)
    receiving.click("Accept")
    speed = re.compile(r"Receiving from Alice · [\d.]+ (bytes|KB|MB) of 50\.00 MB · [\d.]+ (bytes|KB|MB)/s")
    wait_until(lambda: any(speed.fullmatch(item["text"]) for item in receiving.items()), "the speed")
    receiving.click("Cancel")
    bob.host.heal()
    for window in sending, receiving:
        window.see("Not completed")


def test_an_acceptance_lost_until_the_receiver_gives_up_ends_the_transfer_on_both_sides(rig):
    alice, bob = friends(rig, "alice", "bob")
    file = alice.host.folder / "small.bin"
    file.write_bytes(os.urandom(1 << 20))
    offer(alice, bob, "Send a file", file)
    sending, receiving = alice.window("FILETRANSFER"), bob.window("FILETRANSFER")
    receiving.see("Alice wants to send you this file")
    # Lost: Bob's acceptance and each of his attempts to connect, the last of which is 10 s after the first.
    bob.host.drop(f"ip daddr {alice.host.address}", coming=False)
    receiving.click("Accept")
    receiving.see("Not completed: cancelled, or the connection to Alice was lost")
    bob.host.heal()
    # Alice may still take the acceptance, sent again, before Bob's end of the session, and start her end meanwhile.
    wait_until(lambda: sending.shows("Not sent to Bob") or sending.shows("Not completed"), "Alice's end of it")


def test_an_album_is_made_shown_and_browsed(rig):
    alice, bob = friends(rig, "alice", "bob")
    alice.go("Explore", "My albums")
    albums = alice.window("MYALBUMS")
    albums.click("New album")
    albums.fill("Name", "Sea & sun\n")
    for name, colour in ("first.png", BLUE), ("second.png", RED):
        Image.new("RGB", (320, 240), f"#{colour:06x}").save(alice.host.folder / name)
        albums.click("Add pictures")
        alice.choose(alice.host.folder / name)
        albums.see(name)

    alice.go("Contacts")
    alice.act(bob, "Show an album")
    alice.main.click("Show")
    album = bob.window("ALBUM.*")
    album.see("Sea & sun")
    album.click("Accept")

    def shown_whole(name):
        boxes = [item["box"] for item in album.items() if item["name"] == name]
        return boxes and tuple(boxes[0][2:]) == (160, 128) and boxes[0]

    # Sent as thumbnails, and shown at that size, side by side.
    for number, colour in (1, BLUE), (2, RED):
        x, y, width, height = wait_until(lambda: shown_whole(f"Picture {number} of 2"), f"picture {number}")
        see_colour(album, (x + width // 2, y + height // 2), colour)
    album.click("Stop")
    alice.main.see_no("Showing Sea")


def test_a_sound_and_a_film_are_streamed(rig):
    alice, bob = friends(rig, "alice", "bob")
    words = speech("The quick brown fox jumps over the lazy dog")
    offer(alice, bob, "Stream audio", make_mp3(alice.host, "talk.mp3", words, repeat=20))
    player = bob.window("ASTREAM.*")
    player.click("Accept")
    bob.sound.wait_to_hear(words)
    player.see_no("Streaming, 0%")
    player.click("Stop")
    bob.sound.wait_for_silence()
    alice.main.see_no("Streaming talk.mp3")

    offer(alice, bob, "Stream video", make_film(alice.host, "film.wmv", 30))
    player = bob.window("VSTREAM.*")
    player.click("Accept")
    see_colour(player, (300, 290), BLUE)
    # The film is 4:3 and its place is wider: it keeps its shape between black bars.
    see_colour(player, (521, 290), 0x000000)
    bob.hold_toasts()
    alice.main.click("Stop")
    player.wait_closed()
    bob.see_toast("The stream from Alice has ended.")


def test_a_stream_whose_sender_vanishes_closes_and_says_so(rig):
    alice, bob = friends(rig, "alice", "bob")
    words = speech("Nobody is left to hear the end")
    offer(alice, bob, "Stream audio", make_mp3(alice.host, "long.mp3", words, repeat=40))
    player = bob.window("ASTREAM.*")
    player.click("Accept")
    bob.sound.wait_to_hear(words)
    bob.hold_toasts()
    alice.process.kill()

    def hurried_and_closed():
        bob.process.send("CLOCK\t10000")
        bob.process.expect("^CLOCK\t")
        return not bob.screen(player.name)

    wait_until(hurried_and_closed, "the stream to be given up")
    bob.see_toast("The stream from Alice has ended.")


def test_a_film_that_cannot_be_streamed_says_so_on_both_sides(rig):
    alice, bob = friends(rig, "alice", "bob")
    alice.hold_toasts()
    bob.hold_toasts()
    offer(alice, bob, "Stream video", make_film(alice.host, "film.mp4", 5))
    player = bob.window("VSTREAM.*")
    player.click("Accept")
    player.wait_closed()
    bob.see_toast("The film from Alice is of a kind that cannot be streamed.")
    alice.main.see("film.mp4 cannot be streamed to Bob: only MPEG, AVI, QuickTime, WAVE and Windows Media films can.")


def test_a_sound_that_the_receiver_has_no_speaker_for_is_not_called_unstreamable(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    bob.hold_toasts()
    offer(alice, bob, "Stream audio", make_mp3(alice.host, "talk.mp3", speech("Nobody hears this"), repeat=20))
    player = bob.window("ASTREAM.*")
    player.click("Accept")
    player.wait_closed()
    bob.see_toast("The stream from Alice has ended.")
