"""From INVITE to 200 between two hosts. Ours is timed from the call of `Invite` to the report, and SIPp on the wire."""

import socket
import statistics
import struct

from compare import fresh_rig, report
from rig.sipstack import SipStack

CALLS = 300
ETH_P_ALL, SO_TIMESTAMPNS = 3, 35


def ours(caller, callee):
    caller.do("time-calls", callee.user, CALLS)
    return statistics.median(int(line.split()[1]) for line in caller.reported("nanoseconds")[-CALLS:]) / 1000


def sipp(caller, callee):
    with caller.entered():
        wire = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    wire.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
    wire.settimeout(10)
    callee.start("sipp", "-sn", "uas", "-i", callee.address, "-p", 5060, "-nostdin")
    callee.wait_for_port(5060, "udp")
    caller.start("sipp", "-sn", "uac", "-i", caller.address, "-r", 100, "-l", 1, "-m", CALLS, "-nostdin", callee.address)

    times = []
    with wire:
        while len(times) < CALLS:
            frame, [(_, _, stamp)], _, _ = wire.recvmsg(2048, 64)
            seconds, nanoseconds = struct.unpack("qq", stamp)
            now = seconds * 10**9 + nanoseconds
            if b"INVITE sip:" in frame:
                start = now
            elif b"SIP/2.0 200" in frame and b"1 INVITE" in frame:
                times.append((now - start) / 1000)
    return statistics.median(times)


with fresh_rig() as rig:
    alice, bob = SipStack(rig, "alice"), SipStack(rig, "bob")
    alice.learn(bob)
    bob.learn(alice)
    alice.do("notify", "bob", 1)
    alice.expect("presence bob Online")
    alice.do("serve")
    bob.do("serve")

    fresh = ours(alice, bob)
    report("INVITE to 200, against SIPp", fresh, sipp(alice.host, bob.host), "us", "ratio <= 2")
    alice.do("notify", "bob", 10_000)
    report("INVITE to 200 after 10,000 notices, against before", ours(alice, bob), fresh, "us", "ratio <= 1.2")

    def open_transactions():
        return alice.status().transactions + bob.status().transactions

    most = open_transactions()
    alice.hurry_until(lambda: open_transactions() == 0, [bob], step=1)
    report("Transactions left of the notices, against the peak", open_transactions(), most, "open", "none")
