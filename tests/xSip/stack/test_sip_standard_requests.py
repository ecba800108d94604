"""A standard caller's requests as RFC 3261 allows them to be written, and those that we must refuse, from SIPp."""

from rig.sipp import SDP, Sipp, receive, request, send
from rig.sipstack import SipStack

SDP_BODY = SDP.split("\n\n", 1)[1]


def from_dialout_server(rig, steps):
    """SIPp is the dial-out server, and sends its requests straight to us."""
    alice, host = SipStack(rig, "alice"), rig.host("server")
    alice.use_server(host.address)
    sipp = Sipp(host, steps, remote=f"{alice.host.address}:{alice.port}", service="alice", options=["-nr"])
    return alice, sipp


def test_a_call_written_in_compact_forms_and_any_case(rig):
    # SIPp takes the white space off the front of every line, so it cannot fold one.
    invite = send(
        "INVITE sip:[service]@[remote_ip]:[remote_port] SIP/2.0",
        "v: SIP / 2.0 / UDP [local_ip]:[local_port] ;branch = [branch]",
        'f: "Bob;tag=forged, Eve" <sip:sipp@[local_ip]> ; TAG = sipp[call_number]',
        "t:<sip:[service]@[remote_ip]>",
        "i: [call_id]",
        "cseq: 1\tINVITE",
        "m: <sip:sipp@[local_ip]:[local_port]>",
        "max-forwards: 70",
        "c: application/sdp",
        "l: [len]",
        "\n" + SDP_BODY,
        retransmit=True)
    alice, sipp = from_dialout_server(rig, [
        invite, receive(100), receive(180),
        # Our answer keeps the caller's own tag, not the one in the display name.
        receive(200, containing="tag=forged, Eve. .sip:sipp@[^ ]+;tag=sipp1\r"),
        request("ACK", 1), request("BYE", 2), receive(200)])
    call = alice.expect(r"arrived (\S+) sipp audio=\S+:6000 server")[1]
    alice.do("answer", call)
    alice.expect(f"call {call} Ended")
    sipp.finish()


def test_requests_that_we_cannot_serve_are_refused(rig):
    g729 = SDP.replace("RTP/AVP 0", "RTP/AVP 18").replace("0 PCMU/8000", "18 G729/8000")
    ack = request("ACK", 1, in_dialog=False, branch="[branch-2]")
    alice, sipp = from_dialout_server(rig, [
        request("INVITE", 1, g729, in_dialog=False), receive(488, containing="To: .*;tag="), ack,
        # `route` is only the line behind Via.
        request("INVITE", 2, SDP, in_dialog=False, route="Require: 100rel, timer"),
        receive(420, containing="Unsupported: 100rel, timer"), ack,
        request("FROB", 3, in_dialog=False), receive(501),
        request("OPTIONS", 4, in_dialog=False), receive(200)])
    sipp.finish()
    assert not alice.reported("arrived")
