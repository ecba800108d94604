"""Stacks of our own on different hosts, without a SIP server."""

import pytest

from rig.sipstack import SipStack


def hurry(stack, pattern, others):
    """Waits for a report while the stacks' retransmission timers run quickly."""
    stack.hurry_until(lambda: stack.reported(pattern), [other for other in others if other is not stack], 0.05)
    return stack.expect(pattern)


def befriend(asker, asked, everyone=()):
    asker.learn(asked)
    asker.do("buddy", asked.user)
    hurry(asked, f"watcher {asker.user} subscribe pending", everyone)
    asked.do("accept", asker.user)
    hurry(asker, f"accepted {asked.user}", everyone)
    hurry(asker, f"presence {asked.user} Online", everyone)
    hurry(asked, f"presence {asker.user} Online", everyone)


@pytest.mark.parametrize("lossy", [False, True])
def test_buddies_chat_call_and_transfer(rig, lossy):
    everyone = alice, bob, carol = [SipStack(rig, user) for user in ("alice", "bob", "carol")]
    if lossy:
        bob.host.drop("numgen inc mod 4 == 0")
    befriend(alice, bob, everyone)
    befriend(bob, carol, everyone)

    for text in "abcd":
        alice.do("message", "bob", text)
        hurry(bob, f"message alice text/html {text}", everyone)

    alice.do("invite", "first", "bob")
    hurry(bob, "arrived first alice", everyone)
    bob.do("answer", "first")
    hurry(alice, f"call first Answered audio={bob.host.address}:4000", everyone)

    alice.do("refer", "first", "carol")
    hurry(bob, "transfer first carol", everyone)
    hurry(alice, "call first TransferAccepted", everyone)
    bob.do("invite", "second", "carol")
    bob.do("referred", "second", "first")
    hurry(carol, "arrived second bob", everyone)
    carol.do("answer", "second")
    hurry(bob, "call first Ended", everyone)
    hurry(alice, "transferred first", everyone)

    bob.do("end", "second")
    hurry(carol, "call second Ended", everyone)
    assert len(bob.reported("message")) == 4 and len(bob.reported("transfer")) == 1


def test_a_buddy_that_is_cut_off_goes_offline_and_comes_back(rig):
    alice, bob = SipStack(rig, "alice"), SipStack(rig, "bob")
    befriend(alice, bob)
    bob.do("presence", "alice", "Offline")  # Shown offline by choice, and still there.
    hurry(alice, "presence bob Offline", [bob])
    # Two rounds of keep-alives, which it answers. Time runs slowly, as for the other answers, or a slow answer
    # would look lost.
    start = alice.status().seconds
    alice.hurry_until(lambda: alice.status().seconds - start >= 20, [bob], 0.05)
    assert not alice.reported("unreachable")
    bob.host.drop()
    seconds = alice.hurry_until(lambda: alice.reported("unreachable bob"))
    assert 48 <= seconds < 56 + 5  # The test's steps and the machine's load come on top.
    assert len(alice.reported("presence bob Offline")) == 2

    lost = len(alice.reported("presence-lost bob"))
    bob.host.heal()
    alice.hurry_until(lambda: len(alice.reported("presence-lost bob")) > lost)


@pytest.mark.parametrize("answer, report", [(["accept-video", "c", 5002], "call c VideoAdded"),
                                            (["refuse-video", "c"], "video-failed c")])
def test_a_lost_answer_to_an_offer_of_video_comes_again(rig, answer, report):
    """Once its 100 has come, the caller's INVITE transaction waits without repeating itself: the answer, not the
    offer, must be repeated until its ACK (RFC 3261 13.3.1.4)."""
    everyone = alice, bob = SipStack(rig, "alice"), SipStack(rig, "bob")
    befriend(alice, bob, everyone)
    alice.do("invite", "c", "bob")
    hurry(bob, "arrived c alice", everyone)
    bob.do("answer", "c")
    hurry(alice, "call c Answered", everyone)

    alice.do("video", "c", 4002)
    hurry(bob, "call c VideoOffered", everyone)
    bob.host.drop()
    bob.do(*answer)
    bob.host.heal()
    hurry(alice, report, everyone)
    assert len(bob.reported("call c VideoOffered")) == 1


@pytest.mark.parametrize("refusal, report", [(["end", "c"], "busy c 480"),
                                             (["redirect", "c", "carol"], "transfer c carol")])
def test_a_lost_refusal_or_redirection_of_a_call_comes_again(rig, refusal, report):
    """A final answer to an INVITE is repeated over UDP until its ACK (RFC 3261 17.2.1): the caller, whose INVITE got
    its 100 before the call arrived, no longer repeats it, and waits."""
    everyone = alice, bob = SipStack(rig, "alice"), SipStack(rig, "bob")
    befriend(alice, bob, everyone)
    alice.do("invite", "c", "bob")
    hurry(bob, "arrived c alice", everyone)
    bob.host.drop()
    bob.do(*refusal)
    bob.host.heal()
    hurry(alice, report, everyone)
    hurry(alice, "call c RequestFailed", everyone)
