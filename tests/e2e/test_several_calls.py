"""A second call and an audio conference, through the real windows."""

from rig.desktop import friends
from rig.sound import speech


def test_a_second_call_is_merged_into_a_conference(rig):
    alice, bob, carol = friends(rig, "alice", "bob", "carol")
    alice.act(bob, "Call")
    hers = alice.window("CALL")
    bob.window("CALL").click("Answer")
    for control in ("Hold", "New call", "Carol"):
        hers.click(control)
    carol.window("CALL").click("Answer")
    hers.click("Merge")
    hers.see("Joined")
    title = alice.display.run("xprop", "-id", hers.id, "_NET_WM_NAME").stdout
    assert title.endswith(' = "Call"\n'), title  # No longer Carol's alone.

    words = speech("hello, how nice to hear from you")
    bob.sound.say(words, repeat=100)
    carol.sound.wait_to_hear(words)
    hers.click("Hang up on Bob")
    bob.window("CALL").see("Call ended")
    hers.click("Hang up")
    carol.window("CALL").see("Call ended")
