"""From INVITE to 200 between two hosts. Ours is timed from the call of `Invite` to the report, and SIPp on the wire."""

import statistics

from compare import fresh_rig, report, sipp_invite_to_ok
from rig.sipstack import SipStack

CALLS = 300


def ours(caller, callee):
    caller.do("time-calls", callee.user, CALLS)
    return statistics.median(int(line.split()[1]) for line in caller.reported("nanoseconds")[-CALLS:]) / 1000


with fresh_rig() as rig:
    alice, bob = SipStack(rig, "alice"), SipStack(rig, "bob")
    alice.learn(bob)
    bob.learn(alice)
    alice.do("notify", "bob", 1)
    alice.expect("presence bob Online")
    alice.do("serve")
    bob.do("serve")

    fresh = ours(alice, bob)
    report("INVITE to 200, against SIPp", fresh, sipp_invite_to_ok(alice.host, bob.host, CALLS), "us", "ratio <= 2")
    alice.do("notify", "bob", 10_000)
    report("INVITE to 200 after 10,000 notices, against before", ours(alice, bob), fresh, "us", "ratio <= 1.2")

    def open_transactions():
        return alice.status().transactions + bob.status().transactions

    most = open_transactions()
    alice.hurry_until(lambda: open_transactions() == 0, [bob], step=1)
    report("Transactions left of the notices, against the peak", open_transactions(), most, "open", "none")
