"""From INVITE to 200 between two hosts, on the caller's wire: two of our stacks, and SIPp calling SIPp."""

import hashlib
import statistics

from compare import SippAnswering, fresh_rig, invite_to_ok, report
from rig.service import blowfish
from rig.sipstack import SipStack

CALLS = 300
ROUNDS = 3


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


with fresh_rig() as rig:
    alice, bob = SipStack(rig, "alice"), SipStack(rig, "bob")
    alice.learn(bob)
    bob.learn(alice)
    alice.do("notify", "bob", 1)
    alice.expect("presence bob Online")
    alice.do("serve")
    bob.do("serve")
    sipp = SippAnswering(rig.host("caller"), rig.host("callee"))

    def in_turns():
        """Ours and SIPp's, each the median of rounds taken in turns, so that both meet the same load."""
        figures = [(ours(alice, bob, CALLS // ROUNDS), sipp.invite_to_ok(CALLS // ROUNDS)) for _ in range(ROUNDS)]
        return [statistics.median(column) for column in zip(*figures)]

    fresh, reference = in_turns()
    report("INVITE to 200 on the wire / SIPp to SIPp", fresh, reference, "us", "ratio <= 1.5")
    alice.do("notify", "bob", 10_000)
    report("INVITE to 200 after 10,000 notices / before", in_turns()[0], fresh, "us", "ratio <= 1.2")
