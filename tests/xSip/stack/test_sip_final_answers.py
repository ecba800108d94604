"""Final answers to a call that SIPp places as a standard provider would (RFC 3261 13.3.1.4, 17.2.1): each is repeated
over UDP until its ACK, and a copy of the INVITE gets the answer again, or nothing once the answer is acknowledged
(RFC 6026 7.1)."""

import re

import pytest

from rig.sipp import SDP, Sipp, pause, receive, request
from rig.sipstack import SipStack


def call_from_sipp(rig, steps):
    alice, host = SipStack(rig, "alice"), rig.host("server")
    alice.use_server(host.address)
    sipp = Sipp(host, [request("INVITE", 1, SDP, in_dialog=False), receive(100), receive(180), *steps],
                remote=f"{alice.host.address}:{alice.port}", service="alice", options=["-nr"])
    return alice, sipp, alice.expect(r"arrived (\S+)")[1]


@pytest.mark.parametrize("command, target, status", [("end", [], 480), ("redirect", ["carol"], 302)])
def test_a_refusal_or_redirection_is_repeated_until_its_ack(rig, command, target, status):
    """SIPp takes the repeat and only then acknowledges: the ACK of a final answer other than 2xx takes the INVITE's
    branch."""
    alice, sipp, call = call_from_sipp(rig, [
        receive(status), receive(status), request("ACK", 1, in_dialog=False, branch="[branch-5]"),
        '<pause milliseconds="3000"/>'])
    alice.do(command, call, *target)
    sipp.finish()
    assert sipp.messages().count(f"\n\nSIP/2.0 {status} ") == 2, "repeated after its ACK, or not at all"


def test_a_copy_of_the_invite_that_lost_our_200_gets_the_200_again(rig):
    """SIPp sends its INVITE again as though our 200 had been lost, and the call comes up on the repeated 200."""
    alice, sipp, call = call_from_sipp(rig, [
        receive(200), request("INVITE", 1, SDP, in_dialog=False, branch="[branch-4]"), receive(200),
        request("ACK", 1), request("BYE", 2), receive(200)])
    alice.do("answer", call)
    sipp.finish()
    alice.expect(f"call {call} Ended")
    assert len(alice.reported("arrived")) == 1


def test_a_late_copy_of_the_invite_after_a_short_call_does_not_ring(rig):
    """The copy comes once the call has ended, with the first INVITE's branch, and is absorbed: SIPp would fail on any
    answer to it."""
    alice, sipp, call = call_from_sipp(rig, [
        receive(200), request("ACK", 1), request("BYE", 2), receive(200),
        request("INVITE", 1, SDP, in_dialog=False, branch="[branch-7]", retransmit=False), pause(1000)])
    alice.do("answer", call)
    alice.expect(f"call {call} Ended")
    sipp.finish()
    first, copy = re.findall(r"\n\nINVITE .*\nVia: .*branch=([^;\s]+)", sipp.messages())
    assert first == copy, "not a copy of the first INVITE"
    assert len(alice.reported("arrived")) == 1
