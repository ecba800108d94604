"""The stack against kamailio and SIPp."""

import re
import subprocess
import time

import pytest

from rig import wait_until
from rig.kamailio import Kamailio
from rig.sipp import SDP, Sipp, pause, receive, repeats, reply, request, terminated
from rig.sipstack import TCP, TLS, UDP, SipStack


def register(rig, server, user, **options):
    stack = SipStack(rig, user)
    stack.use_server(server.address, password=server.password, **options)
    stack.expect("registration 200")
    return stack


def settle(stack):
    """Lets the transactions that only absorb repetitions run out."""
    stack.hurry_until(lambda: stack.status().transactions == 0, step=2)


@pytest.fixture
def certificate(rig):
    paths = rig.folder / "sip.pem", rig.folder / "sip.key"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                    "-subj", "/CN=sip.test", "-addext", "subjectAltName=DNS:sip.test", "-out", paths[0],
                    "-keyout", paths[1]], check=True, capture_output=True)
    return paths


@pytest.mark.parametrize("transport", [UDP, TCP, TLS])
def test_registers_refreshes_and_signs_out(rig, certificate, transport):
    server = Kamailio(rig.host("server"), tls=certificate)
    alice = SipStack(rig, "alice")
    start = alice.status().seconds
    alice.use_server(server.address, password=server.password, expiry=60, transport=transport,
                     port=5061 if transport == TLS else 5060, certificate=certificate[0])
    alice.expect("registration 200")
    assert server.registered() == ["alice"]

    alice.advance(52)
    alice.expect("registration 200")
    assert 53.1 <= alice.status().seconds - start < 60

    alice.do("signout")
    alice.expect("done 0")
    wait_until(lambda: not server.registered())


def test_reports_a_wrong_password_and_a_server_that_is_not_trusted(rig, certificate):
    server = Kamailio(rig.host("server"), tls=certificate)
    alice = SipStack(rig, "alice")
    alice.use_server(server.address, password="wrong")
    alice.expect("registration 999")
    alice.do("invite", "c1", "bob")
    alice.expect("call c1 RequestFailed")
    assert server.count("challenged INVITE") == 3

    alice.use_server(server.address, password=server.password, transport=TLS, port=5061)
    alice.expect("registration 1111")
    assert not server.registered()


def test_calls_sipp_through_the_proxy(rig):
    callee = rig.host("callee")
    server = Kamailio(rig.host("server"), routes={"sipp": f"{callee.address}:5060"})
    alice = register(rig, server, "alice")

    sipp = Sipp(callee, [
        receive("INVITE", containing="Record-Route"), reply("180 Ringing", tag=True), reply("200 OK", SDP, tag=True),
        receive("ACK"),
        receive("INVITE", containing="a=sendonly"), reply("200 OK", SDP), receive("ACK"),
        receive("INVITE", containing="o=- 0 2 "), reply("200 OK", SDP), receive("ACK"),
        receive("BYE"), reply("200 OK")])
    alice.do("invite", "c1", "sipp")
    alice.expect(f"call c1 Answered audio={callee.address}:6000")
    wait_until(lambda: "ACK sip" in sipp.messages())
    for acks, (command, status) in enumerate([("hold", "HoldConfirmed"), ("resume", "ResumeConfirmed")], 2):
        alice.do(command, "c1")
        alice.expect(f"call c1 {status}")
        wait_until(lambda: sipp.messages().count("ACK sip") >= acks)
    alice.do("end", "c1")
    sipp.finish()
    assert [line.split()[2] for line in alice.reported("call")] == [
        "Ringing", "Answered", "HoldConfirmed", "ResumeConfirmed"]
    assert server.count("challenged INVITE from alice") == 1

    sipp = Sipp(callee, [receive("INVITE"), reply("486 Busy Here", tag=True), receive("ACK")])
    alice.do("invite", "c2", "sipp")
    alice.expect("busy c2 486")
    alice.expect("call c2 RequestFailed")
    sipp.finish()

    sipp = Sipp(callee, [receive("INVITE"), reply("180 Ringing", tag=True),
                         receive("CANCEL"), reply("200 OK", tag=True)])
    alice.do("invite", "c3", "sipp")
    alice.expect("call c3 Ringing")
    alice.do("end", "c3")
    sipp.finish()
    settle(alice)


def test_sipp_calls_holds_and_hangs_up_through_the_proxy(rig):
    server = Kamailio(rig.host("server"))
    alice = register(rig, server, "alice")
    # SIPp learns the route set from the Record-Route of our answers.
    trying = [receive(100, optional=True)]
    sipp = Sipp(rig.host("caller"), [
        request("INVITE", 1, SDP, in_dialog=False), *trying, receive(180, optional=True),
        receive(200, containing=f"Record-Route: .sip:{server.address};lr"), request("ACK", 1),
        request("INVITE", 2, SDP.replace("c=IN IP4 [local_ip]", "c=IN IP4 0.0.0.0")), *trying,
        receive(200, containing="recvonly"), request("ACK", 2),
        request("INVITE", 3, SDP), *trying, receive(200), request("ACK", 3),
        request("BYE", 4), receive(200)], remote=server.address, service="alice")
    call = alice.expect(r"arrived (\S+) sipp audio=\S+:6000 server")[1]
    alice.do("answer", call)
    sipp.finish()
    alice.expect(f"call {call} Ended")


def called_directly(rig, steps, port=5060, **via):
    """SIPp is the dial-out server, and calls in from `port`. `via` goes to its INVITE."""
    alice, host = SipStack(rig, "alice"), rig.host("server")
    alice.use_server(host.address)
    sipp = Sipp(host, [request("INVITE", 1, SDP, in_dialog=False, **via), receive(100), receive(180), *steps],
                port=port, remote=f"{alice.host.address}:{alice.port}", service="alice", options=["-nr"])
    return alice, sipp, alice.expect(r"arrived (\S+)")[1]


def test_an_answered_call_outlives_its_transaction(rig):
    alice, sipp, call = called_directly(rig, [
        receive(200), request("ACK", 1), receive("INVITE"), reply("200 OK", SDP), receive("ACK"),
        request("BYE", 2), receive(200)])
    waiting = alice.status().transactions
    alice.do("answer", call)
    wait_until(lambda: alice.status().transactions < waiting, "the ACK")
    alice.advance(40)
    settle(alice)
    assert not alice.reported("call")

    alice.do("hold", call)
    sipp.finish()
    alice.expect(f"call {call} Ended")


def test_an_answer_that_the_provider_never_acknowledges_is_hung_up(rig):
    alice, sipp, call = called_directly(rig, [receive(200), repeats(200), receive("BYE"), reply("200 OK")])
    alice.do("answer", call)
    wait_until(lambda: "SIP/2.0 200" in sipp.messages())
    assert 31.9 <= alice.hurry_until(lambda: alice.reported("call")) < 32.5
    alice.expect(f"call {call} Unconfirmed")
    sipp.finish()
    settle(alice)
    # From 0.5 s on, doubling up to 4 s, until the BYE and not after it.
    before, after = sipp.messages().split("BYE sip:")
    assert before.count("SIP/2.0 200 Ok") >= 10 and "SIP/2.0 200 Ok" not in after


def test_an_answer_is_not_repeated_once_we_have_hung_up(rig):
    alice, sipp, call = called_directly(rig, [receive(200), repeats(200), receive("BYE"), reply("200 OK"), pause(2000)])
    alice.do("answer", call)
    wait_until(lambda: "SIP/2.0 200" in sipp.messages())
    # Time goes on only once the answer to our BYE is in: before it, the BYE is rightly repeated.
    waiting = alice.status().transactions
    alice.do("end", call)
    wait_until(lambda: alice.status().transactions < waiting, "the answer to our BYE")
    alice.advance(1)
    alice.advance(2)
    sipp.finish()  # A 200 during its pause would have been unexpected.


def test_the_answer_to_a_re_invite_is_repeated_until_its_ack(rig):
    alice, sipp, call = called_directly(rig, [
        receive(200), request("ACK", 1), request("INVITE", 2, SDP), receive(200), receive(200), request("ACK", 2),
        pause(2000), request("BYE", 3), receive(200)])
    alice.do("answer", call)
    wait_until(lambda: sipp.messages().count("SIP/2.0 200") == 2, "the answer to the re-INVITE")
    alice.advance(1)
    wait_until(lambda: "CSeq: 2 ACK" in sipp.messages(), "its ACK")
    for _ in range(5):
        alice.advance(1)  # A 200 during SIPp's pause would be unexpected.
    sipp.finish()
    alice.expect(f"call {call} Ended")


def test_a_re_invite_answer_that_the_provider_never_acknowledges_is_hung_up(rig):
    alice, sipp, call = called_directly(rig, [
        receive(200), request("ACK", 1), request("INVITE", 2, SDP), receive(200), repeats(200), receive("BYE"),
        reply("200 OK")])
    alice.do("answer", call)
    wait_until(lambda: sipp.messages().count("SIP/2.0 200") == 2, "the answer to the re-INVITE")
    assert 31.9 <= alice.hurry_until(lambda: alice.reported("call")) < 32.5
    alice.expect(f"call {call} Unconfirmed")
    sipp.finish()


def test_an_unanswered_call_is_refused_after_30_seconds(rig):
    alice, sipp, call = called_directly(rig, [receive(480), request("ACK", 1, in_dialog=False, branch="[branch-4]")])
    alice.advance(20)
    assert not alice.reported("call")
    alice.advance(10)
    alice.expect(f"call {call} NoAnswer")
    sipp.finish()


@pytest.mark.parametrize("via", [{}, {"sent_by": "[local_ip]:5999", "via_parameters": ";rport"}],
                         ids=["sent-by", "rport"])
def test_answers_go_to_the_port_that_the_request_asks_for(rig, via):
    """A server that calls from another port than its own: the Via's rport, else its sent-by (RFC 3581, 18.2.2)."""
    alice, sipp, call = called_directly(rig, [
        request("CANCEL", 1, in_dialog=False, branch="[branch-3]", **via), receive(200), receive(487)], 5070, **via)
    alice.expect(f"call {call} Ended")
    sipp.finish()
    if via:
        assert "rport=5070;received=" in sipp.messages()


def test_sipp_cancels_its_call(rig):
    alice, sipp, call = called_directly(rig, [
        request("CANCEL", 1, in_dialog=False, branch="[branch-3]"), receive(200), receive(487)])
    alice.expect(f"call {call} Ended")
    sipp.finish()


@pytest.mark.parametrize("kind", ["", "VCS", "OCS"])
def test_our_cancel_and_its_ack_go_where_the_invite_went(rig, kind):
    """SIPp is the provider, registrar and callee in one: its trace shows our CANCEL and the ACK of its 487 as they
    left, and each must carry the INVITE's own Request-URI (RFC 3261 9.1, 17.1.1.3). A provider that takes no
    transport parameter in the INVITE's (VCS, OCS) gets none in them either. The answer to the CANCEL ends its
    repeats, also toward OCS, where the CANCEL and so its answer have no branch, and the 487 that follows it is no
    refusal."""
    host = rig.host("server")
    registrar = Sipp(host, [receive("REGISTER"), reply("200 OK", tag=True)])
    alice = SipStack(rig, "alice")
    alice.use_server(host.address, kind=kind)
    alice.expect("registration 200")
    registrar.finish()

    sipp = Sipp(host, [receive("INVITE"), reply("180 Ringing", tag=True), receive("CANCEL"), reply("200 OK", tag=True),
                       pause(2000), terminated(), receive("ACK")])
    alice.do("invite", "c1", "sipp")
    alice.expect("call c1 Ringing")
    alice.do("end", "c1")
    # The 487 comes after the CANCEL's first repeat at 1.5 s, had its answer not been taken. Our clock is not moved
    # on meanwhile: the answer might still be on its way to us.
    sipp.finish()
    received = re.findall(r"message received.*\n\n(INVITE|CANCEL|ACK) (\S+) SIP/2\.0", sipp.messages())
    uris = dict(received)
    assert len(set(uris.values())) == 1 and len(uris) == 3, uris
    assert ("transport=" in uris["INVITE"]) == (kind == ""), uris
    assert [method for method, _ in received].count("CANCEL") == 1, received
    settle(alice)
    assert alice.reported("call c1") == ["call c1 Ringing"] and not alice.reported("busy")


def test_two_of_our_stacks_through_the_proxy(rig):
    server = Kamailio(rig.host("server"))
    alice, bob = register(rig, server, "alice"), register(rig, server, "bob")
    settle(alice)

    alice.do("invite", "c1", "bob")
    alice.expect("call c1 Ringing")
    waiting = alice.status().transactions
    alice.do("end", "c1")
    bob.expect("call c1 Ended")
    wait_until(lambda: alice.status().transactions < waiting, "the 487", timeout=20)


def test_presence_is_published_watched_and_withdrawn(rig):
    server = Kamailio(rig.host("server"))
    alice = register(rig, server, "alice", presence=True)
    alice.expect("own-watchers")
    wait_until(lambda: server.count("accepted PUBLISH from alice expires 600"))

    bob = register(rig, server, "bob", presence=True)
    bob.do("subscribe", "alice")
    bob.expect("presence alice Online")
    alice.expect("watcher bob subscribe active")

    for stack in (bob, alice):
        stack.do("logout")
        stack.expect("done 1")
    for text in ("SUBSCRIBE from bob expires 0", "PUBLISH from alice expires 0"):
        assert server.count("accepted " + text)
    assert not server.registered()


def test_a_message_survives_an_expired_nonce_and_keeps_its_sender(rig, certificate):
    server = Kamailio(rig.host("server"), nonce_seconds=2, tls=certificate)
    bob = register(rig, server, "bob")
    # Only a main account sends messages to a server.
    alice = register(rig, server, "alice", transport=TLS, port=5061, certificate=certificate[0], as_main_account=True)
    alice.do("message", "bob", "hello")
    bob.expect("message alice text/html hello")

    time.sleep(3.1)  # The server's clock is not ours to advance.
    alice.do("message", "bob", "From: sip:boss@sip.test", "pay up")
    bob.expect(re.escape("message alice text/html From: sip:boss@sip.test|pay up"))
    assert server.count("challenged MESSAGE") == 2 and server.count("accepted MESSAGE") == 2
    assert len(bob.reported("message")) == 2 and not alice.reported("undelivered")
