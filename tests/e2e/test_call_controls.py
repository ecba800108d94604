"""Declining, forwarding, inviting and music in the call window, as each side sees and hears it."""

from rig.desktop import PEER_GONE, friends
from rig.processes import ROOT, wait_until
from rig.sound import RATE, decode, speech

WORDS = speech("hello, how nice to hear from you")
HERS = speech("good morning, this is alice speaking")
MUSIC = decode(ROOT / "Tones" / "musiconhold.wav")[:4 * RATE]


def ring(caller, callee):
    caller.act(callee, "Call")
    theirs = callee.window("CALL")
    theirs.see("Incoming call")
    return caller.window("CALL"), theirs


def answered(caller, callee):
    hers, his = ring(caller, callee)
    his.click("Answer")
    hers.see("Connected")
    return hers, his


def invite(window, third):
    """Invites the third into the call of that window; returns the third's window, which rings."""
    for control in ("Invite", third.name):
        window.click(control)
    theirs = third.window("CALL")
    theirs.see("Invites you to a conference")
    return theirs


def hang_up(window, *others):
    """Ends the call in that window, and each of the others hears that it has ended."""
    window.click("Hang up")
    for other in others:
        other.see("Call ended")


def test_a_declined_call_and_a_cancelled_one_say_so_on_both_sides(rig):
    alice, bob = friends(rig, "alice", "bob")
    hers, his = ring(alice, bob)
    his.click("Decline")
    his.see("Call declined")
    hers.see("The call was declined or not answered")
    for window in (hers, his):
        window.see_no("Hang up")

    alice.act(bob, "Call")
    his.see("Incoming call")
    hers.click("Hang up")
    hers.see("Call cancelled")
    his.see("Missed call")
    his.see_no("Answer")


def test_escape_closes_the_window_of_an_ended_call_only(rig):
    alice, bob = friends(rig, "alice", "bob")
    hers, his = ring(alice, bob)
    for desktop, window, title in ((alice, hers, "Bob – Call"), (bob, his, "Alice – Call")):
        assert title in desktop.display.run("xprop", "-id", window.id, "_NET_WM_NAME").stdout
    his.click("Forward")
    his.find("Name or number")
    his.key("Escape")  # It closes the panel first, and then leaves a ringing call's window open.
    his.see_no("Name or number")
    his.key("Escape")
    his.see("Incoming call")
    his.click("Decline")
    his.see("Call declined")
    his.key("Escape")
    his.wait_closed()
    hers.see("The call was declined or not answered")


def test_a_peer_that_vanishes_while_it_rings_leaves_a_call_that_says_so(rig):
    alice, bob = friends(rig, "alice", "bob")
    hers, his = ring(alice, bob)
    bob.process.kill()
    hers.see("The connection to Bob was lost, so the call has ended.", timeout=PEER_GONE)
    hers.see_no("Hang up")

    bob.start_signed_in()
    alice.see_presence(bob, "Online")
    hers, his = ring(alice, bob)
    alice.process.kill()
    his.see("Missed call", timeout=PEER_GONE)
    his.see_no("Answer")


def forward(callers, callees, third):
    """The callee sends the ringing call on; returns the third's call window, ringing."""
    callees.click("Forward")
    callees.click(third.name)
    callees.see("Call transferred")
    callers.see(f"You are being transferred to {third.name}.")
    theirs = third.window("CALL")
    theirs.see("Incoming call")
    return theirs


def test_a_ringing_call_is_forwarded_to_a_third(rig):
    alice, bob, carol = friends(rig, "alice", "bob", "carol")
    hers, his = ring(alice, bob)
    forward(hers, his, carol).click("Decline")
    hers.see("The call was declined or not answered")
    hers, his = ring(alice, bob)
    carols = forward(hers, his, carol)
    hers.click("Hang up")
    hers.see("Call cancelled")
    carols.see("Missed call")

    hers, his = ring(alice, bob)
    carols = forward(hers, his, carol)
    carols.click("Answer")
    hers.see("Connected")
    alice.sound.say(WORDS, repeat=100)
    carol.sound.wait_to_hear(WORDS)
    hang_up(carols, hers)


def test_a_third_is_invited_into_a_call(rig):
    alice, bob, carol = friends(rig, "alice", "bob", "carol")
    hers, his = answered(alice, bob)
    carols = invite(hers, carol)
    carols.click("Answer")
    hers.see("Joined")
    # The conference has an icon of its own, and no letter that a party has too.
    assert [item["text"] for item in hers.items()].count("C") == 1
    carols.see("In a conference hosted by Alice")

    bob.sound.say(WORDS, repeat=100)
    carol.sound.wait_to_hear(WORDS)
    talking = alice.sound.say(HERS, repeat=100)
    bob.sound.wait_to_hear(HERS)
    hers.click("Mute")  # Silences only her own voice.
    hers.see("Unmute")
    bob.sound.wait_for_silence()  # Carol says nothing.
    talking.stop()
    carol.sound.wait_to_hear(WORDS)
    carol.process.kill()
    hers.see("Left", timeout=PEER_GONE)
    alice.sound.wait_to_hear(WORDS)
    hang_up(hers, his)


def test_an_invitation_that_is_declined_or_called_off_leaves_the_call_as_it_was(rig):
    alice, bob, carol = friends(rig, "alice", "bob", "carol")
    bob.sound.say(WORDS, repeat=1000)
    for declined in (True, False):
        hers, his = answered(alice, bob)
        carols = invite(hers, carol)
        if declined:
            carols.click("Decline")
        else:
            hers.click("Hang up on Carol")
            carols.see("Missed call")
        hers.see("Did not join")
        alice.sound.wait_to_hear(WORDS)
        hang_up(hers, his)


def test_after_a_declined_invitation_one_invites_again_and_calls_go_on_afterwards(rig):
    alice, bob, carol = friends(rig, "alice", "bob", "carol")
    bob.sound.say(WORDS, repeat=1000)
    hers, his = answered(alice, bob)
    for answer in ("Decline", "Answer"):
        carols = invite(hers, carol)
        carols.click(answer)
    carol.sound.wait_to_hear(WORDS)
    hers.see_no("Did not join")
    hang_up(hers, his, carols)

    # No conference is left behind to refuse the calls after it.
    ring(bob, alice)


def test_the_other_hears_music_in_place_of_the_voice(rig):
    alice, bob = friends(rig, "alice", "bob")
    hers, his = answered(alice, bob)
    alice.sound.say(WORDS, repeat=100)
    bob.sound.wait_to_hear(WORDS)

    hers.click("Sound")
    hers.click("Play music in place of my voice")
    bob.sound.wait_to_hear(MUSIC)
    hers.click("Play music in place of my voice")
    bob.sound.wait_to_hear(WORDS)


def test_a_hold_ends_mute_and_music_and_the_window_says_so(rig):
    alice, bob = friends(rig, "alice", "bob")
    hers, his = answered(alice, bob)
    alice.sound.say(WORDS, repeat=100)
    bob.sound.wait_to_hear(WORDS)
    starts = [(("Mute",), bob.sound.wait_for_silence),
              (("Sound", "Play music in place of my voice", "Sound"), lambda: bob.sound.wait_to_hear(MUSIC))]
    for start, took_effect in starts:
        for control in start:
            hers.click(control)
        took_effect()
        hers.click("Hold")
        hers.click("Resume")
        bob.sound.wait_to_hear(WORDS)
        hers.see("Mute")
        hers.click("Sound")
        assert not hers.find("Play music in place of my voice")["checked"]
        hers.click("Sound")


def test_a_call_recording_is_offered_a_name_that_tells_whose_call_and_when(rig):
    alice, bob = friends(rig, "alice", "bob")
    hers, _ = answered(alice, bob)
    hers.click("Record")
    title = "^Save Recording As$"
    dialog = alice.display.wait_for_window(title)
    alice.display.activate(dialog)
    alice.display.key("Return")  # Takes the name as it is offered.
    wait_until(lambda: dialog not in alice.display.windows(title), "the dialog to close")
    recordings = wait_until(lambda: list(alice.host.folder.glob("Call with Bob, 20??-??-?? ??.??.wav")), "the recording")
    assert len(recordings) == 1
    hers.click("Hang up")
