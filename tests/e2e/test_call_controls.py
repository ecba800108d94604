"""Declining, forwarding, inviting and music in the call window, as each side sees and hears it."""

from rig.desktop import friends
from rig.processes import ROOT
from rig.sound import decode, speech

WORDS = speech("hello, how nice to hear from you")


def ring(caller, callee):
    caller.act(callee, "Call")
    theirs = callee.window("CALL")
    theirs.see("Incoming call")
    return caller.window("CALL"), theirs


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


def test_a_ringing_call_is_forwarded_to_a_third(rig):
    alice, bob, carol = friends(rig, "alice", "bob", "carol")
    hers, his = ring(alice, bob)
    his.click("Forward")
    his.click("Carol")
    his.see("Call transferred")
    hers.see("You are being transferred to Carol.")
    carols = carol.window("CALL")
    carols.see("Incoming call")
    carols.click("Answer")
    hers.see("Connected")
    alice.sound.say(WORDS, repeat=100)
    carol.sound.wait_to_hear(WORDS)
    carols.click("Hang up")
    hers.see("Call ended")


def test_a_third_is_invited_into_a_call(rig):
    alice, bob, carol = friends(rig, "alice", "bob", "carol")
    hers, his = ring(alice, bob)
    his.click("Answer")
    hers.see("Connected")
    for control in ("Invite", "Carol"):
        hers.click(control)
    carols = carol.window("CALL")
    carols.see("Invites you to a conference")
    carols.click("Answer")
    hers.see("Joined")

    bob.sound.say(WORDS, repeat=100)
    carol.sound.wait_to_hear(WORDS)
    carols.click("Hang up")
    hers.see("Left")
    hers.click("Hang up")
    his.see("Call ended")


def test_the_other_hears_music_in_place_of_the_voice(rig):
    alice, bob = friends(rig, "alice", "bob")
    hers, his = ring(alice, bob)
    his.click("Answer")
    hers.see("Connected")
    alice.sound.say(WORDS, repeat=100)
    bob.sound.wait_to_hear(WORDS)

    music = decode(ROOT / "Tones" / "musiconhold.wav")
    hers.click("Sound")
    hers.click("Play music in place of my voice")
    bob.sound.wait_to_hear(music[:4 * 8000])
    hers.click("Play music in place of my voice")
    bob.sound.wait_to_hear(WORDS)
