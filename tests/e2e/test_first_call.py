"""A new user's whole road, through the real windows."""

from rig.desktop import Desktop, friends
from rig.sound import speech
from rig.web import PASSWORD


def test_from_a_new_account_to_a_call_and_back_the_next_day(rig):
    bob, carol = friends(rig, "bob", "carol")
    alice = Desktop(rig.host("alice"), bob.service).start()
    alice.go("Create an account")
    alice.main.fill("User name or e-mail address", f"alice\tAlice\t{PASSWORD}\n")
    alice.main.see("You have no contacts yet.")
    for friend in (bob, carol):
        alice.add_contact(friend.id)
        friend.go("Accept")
        alice.see_presence(friend, "Online")
        friend.see_presence(alice, "Online")

    alice.main.click("Bob", count=2)
    her_chat = alice.window("IM.bob")
    her_chat.fill("Message", "Have you a minute?\n")
    his_chat = bob.window("IM.alice")
    his_chat.see("Have you a minute?")
    his_chat.fill("Message", "Call me")
    her_chat.see("is typing")
    his_chat.key("Return")
    her_chat.see("Call me")

    alice.act(bob, "Call")
    her_call, his_call = alice.window("CALL"), bob.window("CALL")
    his_call.click("Answer")
    her_call.see("Connected")
    hers, his = speech("good morning, this is alice speaking"), speech("hello, how nice to hear from you")
    alice.sound.say(hers, repeat=100)
    bob.sound.say(his, repeat=100)
    bob.sound.wait_to_hear(hers)
    alice.sound.wait_to_hear(his)

    for pause, resume in [("Mute", "Unmute"), ("Hold", "Resume")]:
        her_call.click(pause)
        bob.sound.wait_for_silence()
        her_call.click(resume)
        bob.sound.wait_to_hear(hers)
    for control in ("Keypad", "4", "2"):
        her_call.click(control)
    her_call.see("42")

    his_call.click("Transfer")
    his_call.click("Carol")
    carol.window("CALL").click("Answer")
    carol.sound.wait_to_hear(hers)
    carol.window("CALL").click("Hang up")

    alice.go("Inbox", "Calls")
    log = alice.window("CALLLOGS")
    for text in ("Bob", "Carol", "Outgoing · "):
        log.see(text)

    alice.go("Menu", "Sign out")
    bob.see_presence(alice, "Offline")
    his_chat.fill("Message", "Until tomorrow\n")
    his_chat.see("Kept until")
    alice.go("Quit")
    assert alice.process.wait() == 0

    alice.start().see_presence(bob, "Online")
    bob.see_presence(alice, "Online")
    alice.go("Inbox", "Offline messages")
    alice.window("OFFLINEMSGS").see("Until tomorrow")


def test_a_caller_without_a_microphone_is_told(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    alice.act(bob, "Call")
    bob.window("CALL").click("Answer")
    alice.window("CALL").see("No microphone was found")
