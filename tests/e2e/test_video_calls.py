"""Video calls and conferences, through the real windows. Each user's camera shows a colour of its own."""

import errno
import json
import os

from rig.desktop import PEER_GONE, friends
from rig.processes import wait_until
from rig.sound import speech

COLOURS = {"alice": (200, 40, 40), "bob": (40, 180, 60), "carol": (40, 80, 200)}
CAMERAS = {name: [f"--camera-colour={bytes(colour).hex()}"] for name, colour in COLOURS.items()}
OWN_PANE, PEER_PANE = (86, 525), (250, 480)
TILES = [(120, 270), (465, 270), (120, 486)]


def see_cameras(window, expected):
    """`expected` has for each point whose picture is there, or None for nobody's."""

    def seen():
        image = window.screenshot()
        return {point: next((name for name, colour in COLOURS.items()
                             if all(abs(a - b) < 30 for a, b in zip(colour, image.getpixel(point)))), None)
                for point in expected}

    wait_until(lambda: seen() == expected, f"{expected} at {window.desktop.name}")


def video_call(caller, callee):
    caller.act(callee, "Video call")
    callee.window("CALL").click("Answer")
    return caller.window("CALL"), callee.window("CALL")


def invite(alice, bob, carol):
    """Alice starts a video conference with the two; returns the three windows, hers first."""
    alice.act_on_group([bob, carol], "Video")
    return tuple(one.window("VIDEOCONF") for one in (alice, bob, carol))


def conference(alice, bob, carol):
    """The same, once both have joined."""
    host, bobs, carols = invite(alice, bob, carol)
    bobs.click("Join")
    carols.click("Join")
    return host, bobs, carols


def test_each_pane_has_the_right_picture_also_after_video_was_dropped_and_added(rig):
    hers, his = video_call(*friends(rig, "alice", "bob", options=CAMERAS))
    see_cameras(hers, {OWN_PANE: "alice", PEER_PANE: "bob"})
    see_cameras(his, {OWN_PANE: "bob", PEER_PANE: "alice"})

    hers.click("Stop video")
    see_cameras(his, {(50, 535): None, (340, 360): None})
    his.click("Add video")
    see_cameras(hers, {OWN_PANE: "alice", PEER_PANE: "bob"})
    # It ends as a voice call does, on both sides, and the one who hung up is told nothing more.
    his.click("Hang up")
    for window in (hers, his):
        window.see("Call ended")
    assert not his.display.windows("call has ended")


NOT_TAKEN = "The call was declined or not answered"


def test_a_video_call_that_is_declined_or_meets_a_voice_call_says_that_it_was_not_taken(rig):
    alice, bob, carol = friends(rig, *COLOURS, options=CAMERAS, sound=False)
    alice.act(bob, "Video call")
    hers = alice.window("CALL")
    bob.window("CALL").click("Decline")
    hers.see(NOT_TAKEN)
    hers.close()

    # Someone in a voice call cannot take a video call: it does not ring there, and the voice call goes on.
    carol.act(bob, "Call")
    his = bob.window("CALL")
    his.click("Answer")
    his.see("Connected")
    alice.act(bob, "Video call")
    hers = alice.window("CALL")
    hers.see(NOT_TAKEN)
    hers.close()
    assert not any("Incoming" in item["text"] for item in his.items())
    his.click("Hold")
    his.see("On hold")
    his.click("Resume")
    his.see("Connected")
    his.click("Hang up")
    carol.window("CALL").see("Call ended")

    # A video call that the caller gives up says so in the callee's window.
    alice.act(bob, "Video call")
    his = bob.window("CALL")
    his.see("Incoming video call")
    alice.window("CALL").click("Hang up")
    his.see("Missed call")


def test_the_picture_keeps_its_shape_and_grows_with_the_window_also_to_full_screen(rig):
    _, his = video_call(*friends(rig, "alice", "bob", options=CAMERAS, sound=False))
    # The cameras' pictures are 11:9, and the pane is wider: black bars stand at its sides.
    see_cameras(his, {PEER_PANE: "alice", (60, 400): None, (335, 400): None})

    his.resize(800, 760)
    see_cameras(his, {(500, 450): "alice", (400, 650): "alice", (150, 450): None, (190, 650): "bob"})

    his.click("Full screen")
    wait_until(lambda: his.display.geometry(his.id)[2:] == (1280, 800), "the call window to fill the screen")
    see_cameras(his, {(640, 372): "alice", (100, 372): None})
    his.key("Escape")
    wait_until(lambda: his.display.geometry(his.id)[2:] == (800, 760), "the call window to leave full screen")
    see_cameras(his, {(500, 450): "alice", (150, 450): None})


def test_without_a_camera_one_is_told_and_still_sees_the_other(rig):
    hers, his = video_call(*friends(rig, "alice", "bob", options=CAMERAS | {"bob": ["--no-camera"]}))
    his.see("No camera was found")
    see_cameras(his, {PEER_PANE: "alice"})
    wait_until(lambda: any(item["name"] == "Hide me" and not item["enabled"] for item in his.items()),
               "Hide me to be off")
    # The other side hears from his port that he sends no picture, and need not wait for one.
    hers.see("Bob sends no picture: their camera is off, or they have none.")


def test_a_video_conference_says_before_it_is_chosen_that_it_needs_a_camera(rig):
    alice, bob, carol = friends(rig, *COLOURS, options={"alice": ["--no-camera"]}, sound=False)
    alice.main.click("Choose several")
    for other in (bob, carol):
        alice.main.click(other.name)
    alice.main.see("A video conference needs a camera")
    assert not any(item["name"] == "Video" and item["enabled"] for item in alice.main.items())


def test_three_see_each_other_in_a_conference(rig):
    alice, bob, carol = friends(rig, *COLOURS, options=CAMERAS)
    host, bobs, carols = conference(alice, bob, carol)
    for window in (host, bobs, carols):
        see_cameras(window, dict(zip(TILES, COLOURS)))

    carols.click("Leave")
    for window in (host, bobs):
        window.see("Left")
        see_cameras(window, dict(zip(TILES, ["alice", "bob", None])))
    bob.hold_toasts()
    host.click("End")
    bobs.wait_closed()
    bob.see_toast("The video conference has ended.")


def test_a_declined_invitation_is_shown_to_the_host(rig):
    alice, bob, carol = friends(rig, *COLOURS, options=CAMERAS, sound=False)
    host, bobs, carols = invite(alice, bob, carol)
    bobs.click("Decline")
    host.see("Did not join")
    carols.click("Join")
    see_cameras(host, {TILES[0]: "alice", TILES[2]: "carol"})
    assert [item["text"] for item in host.items()].count("Did not join") == 1


def end_reading(fifo):
    """Opens the pipe for writing and closes it, so that a reader meets its end; false while nobody reads."""
    try:
        os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
    except OSError as error:
        if error.errno != errno.ENXIO:
            raise
        return False
    return True


def test_a_recorded_call_is_exported_also_after_a_failed_attempt(rig):
    alice, bob = friends(rig, "alice", "bob", options=CAMERAS)
    hers, _ = video_call(alice, bob)
    see_cameras(hers, {OWN_PANE: "alice", PEER_PANE: "bob"})
    hers.click("Record")
    folder = alice.folder / "VideoRecording"
    two_seconds = 2 * 8000 * 2
    wait_until(lambda: any(path.stat().st_size > two_seconds for path in folder.glob("*.wav")), "recorded sound")
    hers.click("Hang up")

    export = alice.window("SAVEVIDEORECORDING")
    [received] = folder.glob("*_01.xcv")
    aside = received.rename(received.with_suffix(".aside"))
    export.click("Save the video")
    export.see("The video could not be made.")
    aside.rename(received)

    # Also a failure after the window was closed is told: it opens again, saying so.
    [sound] = folder.glob("*.wav")
    kept = sound.rename(sound.with_suffix(".kept"))
    os.mkfifo(sound)  # The export waits in it until the window has gone.
    export.click("Try again")
    export.see("Making the video")
    export.click("Close")
    export.wait_closed()
    wait_until(lambda: end_reading(sound), "the export to read the sound")
    export = alice.window("SAVEVIDEORECORDING")
    export.see("The video could not be made.")
    sound.unlink()
    kept.rename(sound)
    export.click("Try again")
    export.see("Saved as")
    [video] = folder.iterdir()
    export.see(video.name)
    found = json.loads(alice.host.run("ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json", video).stdout)
    assert {stream["codec_type"] for stream in found["streams"]} == {"audio", "video"}
    assert float(found["format"]["duration"]) > 1.5


def test_a_recording_whose_sound_cannot_be_written_leaves_no_video_behind(rig):
    alice, bob = friends(rig, "alice", "bob", options=CAMERAS)
    hers, _ = video_call(alice, bob)
    see_cameras(hers, {OWN_PANE: "alice", PEER_PANE: "bob"})
    # A full disk for the recordings only, inside Alice's host.
    folder = alice.folder / "VideoRecording"
    folder.mkdir(exist_ok=True)
    alice.host.run("mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", folder)
    alice.host.run("dd", "if=/dev/zero", f"of={folder / 'filler'}", "bs=4k", check=False)

    hers.click("Record")
    hers.see("The call is not being recorded: its file cannot be written.")
    hers.see("Record")
    assert alice.host.run("ls", "-A", folder).stdout.split() == ["filler"]
    alice.host.run("umount", folder)


def test_whoever_mutes_in_a_conference_is_heard_no_more_and_the_others_still_hear_each_other(rig):
    alice, bob, carol = friends(rig, *COLOURS, options=CAMERAS)
    host, bobs, carols = conference(alice, bob, carol)
    for window in (host, bobs, carols):
        window.see("Joined")
    hers, his = speech("good morning, this is alice speaking"), speech("hello, how nice to hear from you")

    for speaker, words, window, listeners in [(bob, his, bobs, (alice, carol)), (alice, hers, host, (bob, carol))]:
        talking = speaker.sound.say(words, repeat=100)
        for listener in listeners:
            listener.sound.wait_to_hear(words)
        window.click("Mute")
        window.see("Unmute")
        for listener in listeners:
            listener.sound.wait_for_silence()
        window.click("Unmute")
        for listener in listeners:
            listener.sound.wait_to_hear(words)
        talking.stop()

    host.click("Mute")
    bob.sound.say(his, repeat=100)
    carol.sound.wait_to_hear(his)


def test_a_guest_who_mutes_as_it_joins_is_muted_once_its_call_is_up(rig):
    alice, bob, carol = friends(rig, *COLOURS, options=CAMERAS)
    alice.act_on_group([bob, carol], "Video")
    host, bobs = alice.window("VIDEOCONF"), bob.window("VIDEOCONF")
    words = speech("hello, how nice to hear from you")
    bob.sound.say(words, repeat=1000)
    bobs.click("Join")
    bobs.click("Mute")
    bobs.see("Unmute")
    see_cameras(host, {TILES[0]: "alice", TILES[1]: "bob"})
    alice.sound.wait_for_silence()
    bobs.click("Unmute")
    alice.sound.wait_to_hear(words)


def test_a_vanished_guest_is_shown_as_gone_and_a_vanished_host_ends_the_conference(rig):
    alice, bob, carol = friends(rig, *COLOURS, options=CAMERAS, sound=False)
    host, bobs, carols = conference(alice, bob, carol)
    see_cameras(host, dict(zip(TILES, COLOURS)))

    carol.process.kill()
    for window in (host, bobs):
        window.see("Left", timeout=PEER_GONE)
    bob.hold_toasts()
    alice.process.kill()
    bobs.wait_closed(timeout=PEER_GONE)
    bob.see_toast("The video conference has ended.")


def test_an_invitation_that_the_host_calls_off_closes(rig):
    alice, bob, carol = friends(rig, *COLOURS, options=CAMERAS, sound=False)
    host, bobs, carols = invite(alice, bob, carol)
    carols.click("Join")
    bobs.see("Join")
    bob.hold_toasts()
    host.click("End")
    for window in (host, bobs, carols):
        window.wait_closed()
    bob.see_toast("The video conference has ended.")
