"""Changes of an answered call behind a provider, against SIPp as a standard one (RFC 3261 14): a refused change, a
change that comes while the last is unanswered, and one that crosses ours."""

import re

from rig import wait_until
from rig.sipp import CONTACT, NO_BODY, SDP, Sipp, pause, receive, repeats, reply, request, send
from rig.sipstack import SipStack

VIDEO = SDP + "\nm=video 6002 RTP/AVP 96\na=rtpmap:96 H263-1998/90000\na=fmtp:96 CIF=1"
HOLD = SDP + "\na=sendonly"
# SIPp's own ACK of its second INVITE, which our ACK of a refusal of the same number must not be taken for.
ITS_SECOND_ACK = re.compile(r"message sent.*\n\nACK .*\n(?:.+\n)*?CSeq: 2 ACK")
# A request of SIPp's to its own Contact, which it takes from the last message of the dialog: a refusal of ours that
# gave that Contact back would send it there.
TO_ITSELF = re.compile(r"message sent.*\n\n[A-Z]+ sip:sipp@")


def requests_received(messages, method):
    """The CSeq number and Request-URI of each request of `method` that SIPp received."""
    pattern = rf"message received.*\n\n{method} (\S+) SIP/2\.0\n(?:.+\n)*?CSeq: (\d+) {method}"
    return {cseq: uri for uri, cseq in re.findall(pattern, messages)}


def answer_ours(status, body=NO_BODY):
    """Answers our last INVITE after requests of SIPp's own, which `reply` would answer instead."""
    return send(f"SIP/2.0 {status}", "[$invite_via]", "From:[$caller]", "To:[$callee]", "Call-ID: [call_id]",
                "CSeq: [$cseq] INVITE", CONTACT, body)


def refused(status, cseq, body):
    """SIPp's change, refused; the ACK of a refusal belongs to the INVITE's transaction, and takes its branch."""
    return [request("INVITE", cseq, body), receive(status),
            request("ACK", cseq, branch="[branch-2]")]


def called_by_sipp(rig, steps, retransmissions=False):
    """SIPp is the dial-out server and calls in; the call is answered. With `retransmissions` SIPp also repeats its
    requests until they are answered, and answers each copy of a request of ours as it answered the first (RFC 3261
    17.2.1, 17.2.2); without, a copy fails the scenario."""
    alice, host = SipStack(rig, "alice"), rig.host("server")
    alice.use_server(host.address)
    sipp = Sipp(host, [request("INVITE", 1, SDP, in_dialog=False), receive(100), receive(180), receive(200),
                       request("ACK", 1), *steps], remote=f"{alice.host.address}:{alice.port}", service="alice",
                options=[] if retransmissions else ["-nr"])
    call = alice.expect(r"arrived (\S+)")[1]
    alice.do("answer", call)
    return alice, sipp, call


def test_a_refused_change_leaves_the_call_as_it_was_unless_the_call_is_gone(rig):
    alice, sipp, call = called_by_sipp(rig, [
        receive("INVITE", containing="a=sendonly"), reply("488 Not Acceptable Here"), receive("ACK"),
        receive("INVITE", containing="a=sendonly"), reply("200 OK", SDP), receive("ACK"),
        request("INVITE", 2, SDP), receive(200), request("ACK", 2),
        receive("INVITE", containing="a=sendrecv"), reply("481 Call/Transaction Does Not Exist"), receive("ACK"),
        pause(500)])
    for report in ["HoldRefused", "HoldConfirmed"]:
        alice.do("hold", call)
        alice.expect(f"call {call} {report}")
    wait_until(lambda: ITS_SECOND_ACK.search(sipp.messages()), "the far end's own change")
    alice.do("resume", call)
    alice.expect(f"call {call} ResumeRefused")
    alice.expect(f"call {call} Ended")
    sipp.finish()  # Without a BYE, which the far end would not know either.
    # Each ACK, of a refusal too, goes where its INVITE went: to SIPp's Contact (RFC 3261 17.1.1.3).
    invites, acks = (requests_received(sipp.messages(), method) for method in ("INVITE", "ACK"))
    assert len(acks) == 3 and all(uri == invites[cseq] for cseq, uri in acks.items()), (invites, acks)


def test_a_change_while_the_last_waits_for_our_answer_is_refused_for_a_while(rig):
    alice, sipp, call = called_by_sipp(rig, [
        request("INVITE", 2, VIDEO), receive(100),
        *refused(500, 3, HOLD),
        receive(480), request("ACK", 2, branch="[branch-6]"),
        request("INVITE", 4, HOLD), receive(200, containing="a=recvonly"), request("ACK", 4),
        request("BYE", 5), receive(200)])
    alice.expect(f"call {call} VideoOffered")
    wait_until(lambda: "CSeq: 3 ACK" in sipp.messages(), "the refused hold")
    alice.do("refuse-video", call)
    sipp.finish()
    alice.expect(f"call {call} Ended")
    retry = sipp.messages().split("Retry-After: ")[1].split("\n")[0].strip()
    assert 0 <= int(retry) <= 10
    assert not TO_ITSELF.search(sipp.messages())


def test_an_offer_of_video_that_crosses_our_hold_is_refused_as_pending(rig):
    alice, sipp, call = called_by_sipp(rig, [
        receive("INVITE", containing="a=sendonly"), *refused(491, 2, VIDEO), answer_ours("200 OK", SDP),
        receive("ACK"),
        request("INVITE", 3, VIDEO), receive(100),
        receive(480), request("ACK", 3, branch="[branch-3]"),
        request("BYE", 4), receive(200)])
    alice.do("hold", call)
    alice.expect(f"call {call} HoldConfirmed")
    alice.expect(f"call {call} VideoOffered")  # Of the one sent again once the hold is done.
    alice.do("refuse-video", call)
    sipp.finish()
    alice.expect(f"call {call} Ended")
    assert len(alice.reported(f"call {call} VideoOffered")) == 1
    assert not TO_ITSELF.search(sipp.messages())


def test_an_invite_that_comes_again_by_another_path_is_refused_as_a_loop(rig):
    """A forking proxy's second copy of an INVITE: the same From tag, Call-ID and CSeq, another branch (RFC 3261
    8.2.2.2). The ACK of the refusal takes the copy's branch."""
    alice, host = SipStack(rig, "alice"), rig.host("server")
    alice.use_server(host.address)
    sipp = Sipp(host, [request("INVITE", 1, SDP, in_dialog=False), receive(100), receive(180),
                       request("INVITE", 1, SDP, in_dialog=False), receive(482),
                       request("ACK", 1, in_dialog=False, branch="[branch-2]"),
                       receive(200), request("ACK", 1), request("BYE", 2), receive(200)],
                remote=f"{alice.host.address}:{alice.port}", service="alice", options=["-nr"])
    call = alice.expect(r"arrived (\S+)")[1]
    wait_until(lambda: "482 Loop Detected" in sipp.messages(), "the refusal of the copy")
    alice.do("answer", call)
    sipp.finish()
    alice.expect(f"call {call} Ended")
    assert len(alice.reported("arrived")) == 1


def test_a_copy_of_an_answered_invite_by_another_path_is_refused_as_a_loop(rig):
    """The copy comes after our 200 was acknowledged, during the call and once it is over: it is refused as merged
    (RFC 3261 8.2.2.2), and neither taken for a change of the call nor rung as a new one."""
    alice, sipp, call = called_by_sipp(rig, [
        request("INVITE", 1, SDP, in_dialog=False), receive(482),
        request("ACK", 1, in_dialog=False, branch="[branch-2]"),
        receive("BYE"), reply("200 OK"),  # Ours: SIPp's would take the refusal's To tag for the dialog's.
        request("INVITE", 1, SDP, in_dialog=False), receive(482),
        request("ACK", 1, in_dialog=False, branch="[branch-2]")])
    wait_until(lambda: "482 Loop Detected" in sipp.messages(), "the refusal during the call")
    alice.do("end", call)
    sipp.finish()
    assert len(alice.reported("arrived")) == 1
    assert sipp.messages().count("482 Loop Detected") >= 2


def test_a_change_that_nobody_answers_ends_the_call(rig):
    """The far end takes our hold and is gone: no answer at all ends the dialog as a 408 would (RFC 3261 14.1)."""
    alice, sipp, call = called_by_sipp(rig, [receive("INVITE", containing="a=sendonly")])
    alice.do("hold", call)
    sipp.finish()
    alice.hurry_until(lambda: alice.reported(f"call {call} Ended"))
    assert alice.reported(f"call {call} HoldRefused")


def test_a_change_that_the_far_end_never_decides_is_cancelled_and_refused(rig):
    """SIPp takes our holds with a 182 (queued) and a 100 and our resume with a 180, and decides none: each is
    cancelled (RFC 3261 9.1), whatever its provisional answer (17.1.1.2). A hold ends with the 487 to its CANCEL; the
    resume, whose CANCEL is not answered either, 64*T1 later. The call goes on as it was (14.1).

    Our clock goes a second a step, so a request of ours may go again before our stack has read SIPp's answer to it:
    SIPp then answers the copy as a standard far end does."""
    cancelled_hold = [receive("CANCEL"), reply("200 OK"), answer_ours("487 Request Terminated"), receive("ACK")]
    alice, sipp, call = called_by_sipp(rig, [
        receive("INVITE", containing="a=sendonly"), reply("182 Queued"), *cancelled_hold,
        receive("INVITE", containing="a=sendonly"), reply("100 Trying"), *cancelled_hold,
        receive("INVITE", containing="a=sendrecv"), reply("180 Ringing"), receive("CANCEL"), repeats("CANCEL"),
        receive("INVITE", containing="a=sendonly"), reply("200 OK", SDP), receive("ACK"),
        request("BYE", 2), receive(200)], retransmissions=True)
    changes = [("hold", "HoldRefused", 1), ("hold", "HoldRefused", 2), ("resume", "ResumeRefused", 1)]
    for change, report, times in changes:
        alice.do(change, call)
        alice.hurry_until(lambda: len(alice.reported(f"call {call} {report}")) == times, step=1)
    alice.do("hold", call)
    sipp.finish()
    alice.expect(f"call {call} HoldConfirmed")
    alice.expect(f"call {call} Ended")


def test_no_video_of_ours_starts_while_the_far_ends_offer_waits(rig):
    """SIPp offers video and waits for our answer; our own offer of video meanwhile, on which SIPp would fail, is
    refused at once (RFC 3261 14.1), and SIPp's offer is answered as the engine decides."""
    alice, sipp, call = called_by_sipp(rig, [
        request("INVITE", 2, VIDEO), receive(100), receive(200, containing="m=video 4002"), request("ACK", 2),
        request("BYE", 3), receive(200)])
    alice.expect(f"call {call} VideoOffered")
    alice.do("video", call, 4004)
    alice.expect(f"video-refused {call}")
    alice.do("accept-video", call, 4002)
    sipp.finish()
    alice.expect(f"call {call} Ended")


def test_no_change_of_video_starts_while_our_hold_is_open(rig):
    """SIPp keeps our hold unanswered for a while, and would fail on a second INVITE of ours meanwhile (RFC 3261
    14.1)."""
    alice, sipp, call = called_by_sipp(rig, [
        receive("INVITE", containing="a=sendonly"), reply("100 Trying"), pause(1500), reply("200 OK", SDP),
        receive("ACK"),
        request("BYE", 2), receive(200)])
    alice.do("hold", call)
    wait_until(lambda: "a=sendonly" in sipp.messages(), "our hold")
    alice.do("video", call, 4002)
    alice.expect(f"video-refused {call}")
    alice.do("no-video", call)
    sipp.finish()
    alice.expect(f"call {call} HoldConfirmed")
    alice.expect(f"call {call} Ended")
    assert not alice.reported(f"media-removed {call}")
