"""From INVITE to 200 between two hosts, on the caller's wire: two pairs of our stacks, and SIPp calling SIPp."""

import hashlib
import statistics
import time

from compare import SippAnswering, fresh_rig, invite_to_ok, report
from rig.service import blowfish
from rig.sipstack import SipStack

CALLS = 300
ROUNDS = 3
NOTICED_ROUNDS = 6  # More and shorter turns for the two pairs, whose figures are closer than ours and SIPp's.
NOTICES = 10_000


def deciphered(*stacks):
    """Reads the datagrams between sip-stack-driver's peers, each enciphered with the key of the peer it goes to."""
    ciphers = [blowfish(hashlib.md5(f"secret of {stack.user}".encode()).hexdigest()[:16]) for stack in stacks]

    def read(payload):
        if not payload or len(payload) % 8:
            return b""
        for cipher in ciphers:
            decryptor = cipher.decryptor()
            text = decryptor.update(payload) + decryptor.finalize()
            if text.startswith((b"INVITE ", b"SIP/2.0 ")):
                return text
        return b""

    return read


def ours(caller, callee, calls):
    median = invite_to_ok(caller.host, calls, lambda: caller.send("time-calls", callee.user, calls),
                          deciphered(caller, callee))
    caller.expect("ok$")
    return median


def pair(rig, caller, callee):
    """Two stacks that know each other, serving calls."""
    caller, callee = SipStack(rig, caller), SipStack(rig, callee)
    caller.learn(callee)
    callee.learn(caller)
    caller.do("notify", callee.user, 1)
    caller.expect(f"presence {callee.user} Online")
    caller.do("serve")
    callee.do("serve")
    return caller, callee


def in_turns(first, second, rounds=ROUNDS):
    """The medians of `first()` and `second()`, taken in turns over the rounds, so that both meet the same load.
    Each round begins with the other, so that neither always follows a pause."""
    figures = [(first(), second()) if turn % 2 == 0 else tuple(reversed((second(), first()))) for turn in range(rounds)]
    return [statistics.median(column) for column in zip(*figures)]


def settled(stacks, lasting, patience=60):
    """Waits until each stack holds no more transactions than `lasting[user]`, those it held before its first call,
    so that what the notices left open has run out on its protocol timers (a notice's transactions live 36 s on both
    sides) and none of them fires while the stacks are timed."""
    deadline = time.monotonic() + patience
    while any(stack.status().transactions > lasting[stack.user] for stack in stacks):
        assert time.monotonic() < deadline, f"the notices' transactions still open after {patience} s"
        time.sleep(1)


with fresh_rig() as rig:
    alice, bob = pair(rig, "alice", "bob")
    carol, dave = pair(rig, "carol", "dave")
    stacks = (alice, bob, carol, dave)
    lasting = {stack.user: stack.status().transactions for stack in stacks}
    sipp = SippAnswering(rig.host("caller"), rig.host("callee"))

    fresh, reference = in_turns(lambda: ours(alice, bob, CALLS // ROUNDS), lambda: sipp.invite_to_ok(CALLS // ROUNDS))
    report("INVITE to 200 on the wire / SIPp to SIPp", fresh, reference, "us", "ratio <= 1.5")
    # Carol and Dave, who exchanged a single notice, are timed by turns with Alice and Bob after their 10,000. They
    # first place as many calls as Alice and Bob did above, and both pairs are timed once the notices have ended.
    ours(carol, dave, CALLS)
    alice.do("notify", "bob", NOTICES)
    settled(stacks, lasting)
    calls = CALLS // NOTICED_ROUNDS
    noticed, unnoticed = in_turns(lambda: ours(alice, bob, calls), lambda: ours(carol, dave, calls), NOTICED_ROUNDS)
    report("INVITE to 200 after 10,000 notices / a pair with one", noticed, unnoticed, "us", "ratio <= 1.2")
