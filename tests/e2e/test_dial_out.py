"""Calls of the dial-out account through Debian's stock kamailio, plain and with Digest on SQLite.

The far end is SIPp, which keeps its route set as RFC 3261 12.1 says. What the provider's wire carries decides.
"""

import re
import time
from datetime import datetime

import pytest

from rig import wait_until
from rig.processes import PATIENCE
from rig.capture import Capture
from rig.desktop import Desktop
from rig.kamailio import StockKamailio
from rig.service import Service
from rig.sipp import SDP, Sipp, pause, receive, register, repeats, reply, request, terminated
from rig.web import WebUser

OURS, THEIRS = "5551", "5550"  # The numbers of the dial-out account and of the far end.
PASSWORDS = {OURS: "open sesame", THEIRS: "far away"}
RTP_PORT = 6000  # Where SDP has the far end take its sound.
TRYING = [receive(100, optional=True), receive(180, optional=True)]


@pytest.fixture(params=["plain", "digest"])
def provider(rig, request):
    """The stock kamailio, which challenges our account and the far end's in "digest"."""
    return StockKamailio(rig.host("provider"), PASSWORDS if request.param == "digest" else None)


@pytest.fixture
def wire(provider):
    """Each SIP message through the provider so far: (source, destination, method, status, CSeq method, time, To tag).
    """
    capture = Capture(provider.host, f"udp port {provider.port}", "ip.src", "ip.dst", "sip.Method",
                      "sip.Status-Code", "sip.CSeq.method", "frame.time_epoch", "sip.to.tag")
    return capture.packets


@pytest.fixture
def alice(rig, provider):
    """A signed-in client whose dial-out account is registered at the provider."""
    service = Service(rig.host("service"))
    WebUser(service, service.host, "alice")
    alice = Desktop(rig.host("alice"), service).start_signed_in()
    alice.register_dial_out(provider, OURS, PASSWORDS[OURS])
    return alice


@pytest.fixture
def far_end(rig, provider):
    """The host of the far end, registered at the provider as THEIRS. Its SIPp listens on port 5060."""
    host = rig.host("far")
    register(host, provider, THEIRS, PASSWORDS[THEIRS] if provider.users else None)
    return host


def call_in(far_end, provider, *steps, sdp=SDP):
    """SIPp calls our number from the far end through the provider, and goes on with `steps` once it rang."""
    return Sipp(far_end, [request("INVITE", 1, sdp, in_dialog=False), *TRYING, *steps],
                remote=f"{provider.address}:{provider.port}", service=OURS)


def rtp(host):
    """A function that gives the arrival times of the sound packets that have reached the host so far."""
    capture = Capture(host, f"udp dst port {RTP_PORT}", "frame.time_epoch", options=("-d", f"udp.port=={RTP_PORT},rtp"))
    return lambda: [float(packet[0]) for packet in capture.packets()]


def matches(packet, what):
    """`what` is a method, or a status and the method of its CSeq: "200 BYE"."""
    method, status, cseq = packet[2:5]
    return what in (method, f"{status} {cseq}")


def passed(packets, what, sender, receiver, provider):
    """The time at which a message went from sender to provider and on to receiver, or None."""
    times = [[float(packet[5]) for packet in packets if packet[:2] == hop and matches(packet, what)]
             for hop in ((sender, provider.address), (provider.address, receiver))]
    return times[1][0] if times[0] and times[1] else None


def sent(packets, what, sender):
    """The times at which the host sent such a message, to anyone."""
    return [float(packet[5]) for packet in packets if packet[0] == sender and matches(packet, what)]


def stopped_after(sound, moment):
    """Whether no sound packet arrived later than a moment, waiting long enough for any to come."""
    time.sleep(1)
    return all(arrival < moment + 0.5 for arrival in sound())


def answered(alice):
    window = alice.window("CALL")
    window.see("Incoming call")
    window.click("Answer")
    window.see("Connected")
    return window


def test_an_incoming_call_ended_by_the_caller_is_answered_200(provider, wire, alice, far_end):
    sound = rtp(far_end)
    sipp = call_in(far_end, provider, receive(200), request("ACK", 1), pause(2000), request("BYE", 2), receive(200))
    window = answered(alice)
    sipp.finish()
    window.see("Call ended")

    packets = wire()
    ours, theirs = alice.host.address, far_end.address
    assert passed(packets, "ACK", theirs, ours, provider), "the ACK reached us through the provider"
    assert passed(packets, "BYE", theirs, ours, provider)
    answer = passed(packets, "200 BYE", ours, theirs, provider)
    assert answer, "our 200 to the BYE went back the way it came"
    assert sound() and stopped_after(sound, answer), "no sound after the BYE"


def test_an_incoming_call_is_hung_up_by_us(provider, wire, alice, far_end):
    sound = rtp(far_end)
    sipp = call_in(far_end, provider, receive(200), request("ACK", 1), receive("BYE"), reply("200 OK"))
    window = answered(alice)
    wait_until(lambda: "ACK sip" in sipp.messages(), "the ACK")
    window.click("Hang up")
    sipp.finish()
    window.see("Call ended")

    packets = wire()
    ours, theirs = alice.host.address, far_end.address
    ack = passed(packets, "ACK", theirs, ours, provider)
    assert ack
    assert max(sent(packets, "200 INVITE", ours)) < ack, "our 200 was not repeated after its ACK"
    bye = passed(packets, "BYE", ours, theirs, provider)
    assert bye, "our BYE followed the route set"
    assert stopped_after(sound, bye)


def test_an_outgoing_call_is_answered_and_hung_up(provider, wire, alice, far_end):
    sipp = Sipp(far_end, [receive("INVITE", containing="Record-Route"), reply("180 Ringing", tag=True),
                          reply("200 OK", SDP, tag=True), receive("ACK"), receive("BYE"), reply("200 OK")])
    alice.go("Dial pad", *THEIRS, "Call the number")
    window = alice.window("CALL")
    window.see("Connected")
    window.click("Hang up")
    sipp.finish()
    for method in ("ACK", "BYE"):
        assert passed(wire(), method, alice.host.address, far_end.address, provider), method


@pytest.mark.parametrize("provider", ["plain"], indirect=True)
def test_an_answer_that_is_never_acknowledged_ends_the_call_and_says_so(provider, wire, alice, far_end):
    sipp = call_in(far_end, provider, receive(200), repeats(200), receive("BYE"), reply("200 OK"))
    window = answered(alice)
    window.see("so the call has ended", timeout=PATIENCE + 32)
    sipp.finish()

    packets = wire()
    ours, theirs = alice.host.address, far_end.address
    bye = passed(packets, "BYE", ours, theirs, provider)
    answers = sent(packets, "200 INVITE", ours)
    assert bye and 31.5 < bye - answers[0] < 33, "the 200 was repeated for 64 T1, and then we hung up"
    assert len(answers) == 11 and max(answers) < bye


def test_a_call_that_we_cancel_ends_without_an_ack_for_the_200_to_the_cancel(provider, wire, alice, far_end):
    sipp = Sipp(far_end, [receive("INVITE"), reply("180 Ringing", tag=True), receive("CANCEL"),
                          reply("200 OK", tag=True), terminated(), receive("ACK")])
    alice.go("Dial pad", *THEIRS, "Call the number")
    window = alice.window("CALL")
    wait_until(lambda: "180 Ringing" in sipp.messages(), "the ringing")
    window.click("Hang up")
    sipp.finish()
    window.see("Call cancelled")

    packets = wire()
    ours, theirs = alice.host.address, far_end.address
    cancel = passed(packets, "CANCEL", ours, theirs, provider)
    assert cancel
    cancels = [packet for packet in packets if packet[0] == ours and matches(packet, "CANCEL")]
    assert all(packet[6] == "" for packet in cancels), "the To of the INVITE, without the ringing's tag"
    assert len([ack for ack in sent(packets, "ACK", ours) if ack > cancel]) == 1, "only the 487 is acknowledged"


def test_a_busy_number_says_so(provider, wire, alice, far_end):
    sipp = Sipp(far_end, [receive("INVITE"), reply("486 Busy Here", tag=True), receive("ACK")])
    alice.go("Dial pad", *THEIRS, "Call the number")
    window = alice.window("CALL")
    sipp.finish()
    window.see("The call was declined or not answered")
    packets = wire()
    busy = passed(packets, "486 INVITE", far_end.address, alice.host.address, provider)
    assert busy
    assert len([ack for ack in sent(packets, "ACK", alice.host.address) if ack > busy]) == 1


# Holding.

def offer(version, direction):
    """The far end's SDP once more, changed as RFC 3264 8 asks: a new version, and the direction it wants."""
    return SDP.replace("o=sipp 1 1", f"o=sipp 1 {version}") + f"\na={direction}"


def moments(sipp):
    """When SIPp sent or received each message: {(first line, CSeq number): seconds since the epoch}."""
    found = {}
    for stamp, body in re.findall(r"^-+ (\d{4}-\S+ \S+)\n[^\n]*\n\n(.*?)(?=^-{20,} |\Z)", sipp.messages(), re.M | re.S):
        first = body.split("\n", 1)[0].strip()
        cseq = re.search(r"^CSeq:\s*(\d+)", body, re.M | re.I)
        found.setdefault((first, int(cseq[1]) if cseq else 0), datetime.fromisoformat(stamp).timestamp())
    return found


def datagrams_from(sender, far_end):
    """A function that gives (time, whether it is RTP) of each datagram from `sender` that reached the far end's media
    port. A provider's media relay takes any of them for media."""
    capture = Capture(far_end, f"udp dst port {RTP_PORT} and src host {sender.host.address}", "frame.time_epoch",
                      "rtp.version", options=("-d", f"udp.port=={RTP_PORT},rtp"))
    return lambda: [(float(time), version == "2") for time, version in capture.packets()]


def sent_at(at, method, cseq):
    """When SIPp sent the request."""
    return next(time for (line, number), time in at.items() if line.startswith(method) and number == cseq)


def test_the_far_end_holds_and_resumes_an_incoming_call(provider, alice, far_end):
    """Each answer has the direction that its offer asks and an o= version of its own, and nothing is sent while held."""
    datagrams = datagrams_from(alice, far_end)
    sipp = call_in(far_end, provider, receive(200, containing="o=- 0 0 .*a=sendrecv"), request("ACK", 1), pause(2000),
                   request("INVITE", 2, offer(2, "sendonly")), receive(100, optional=True),
                   receive(200, containing="o=- 0 1 .*a=recvonly"), request("ACK", 2), pause(3000),
                   request("INVITE", 3, offer(3, "sendrecv")), receive(100, optional=True),
                   receive(200, containing="o=- 0 2 .*a=sendrecv"), request("ACK", 3), pause(3000),
                   request("BYE", 4), receive(200))
    window = alice.window("CALL")
    window.click("Answer")
    sipp.finish()
    window.see("Call ended")

    at = moments(sipp)
    held, resumed = at[("SIP/2.0 200 Ok", 2)], at[("SIP/2.0 200 Ok", 3)]
    hold_sent, resume_sent, bye = sent_at(at, "INVITE", 2), sent_at(at, "INVITE", 3), sent_at(at, "BYE", 4)
    sent = datagrams()
    sound = [time for time, is_rtp in sent if is_rtp]
    settle = 0.25  # For the engine to act on the answer it has sent, and for what was under way.
    assert any(time < hold_sent for time in sound), "no sound before the hold"
    assert not [time for time, _ in sent if held + settle < time < resume_sent], "a datagram while held"
    assert any(resumed + settle < time < bye for time in sound), "no sound after the resume"


def test_a_call_that_begins_on_hold_is_sent_nothing_until_resumed(provider, alice, far_end):
    """RFC 3264 6.1: an offer of sendonly is answered recvonly, also in the INVITE that begins the call."""
    datagrams = datagrams_from(alice, far_end)
    sipp = call_in(far_end, provider, receive(200, containing="a=recvonly"), request("ACK", 1), pause(3000),
                   request("INVITE", 2, offer(2, "sendrecv")), receive(100, optional=True),
                   receive(200, containing="o=- 0 1 .*a=sendrecv"), request("ACK", 2), pause(3000),
                   request("BYE", 3), receive(200), sdp=offer(1, "sendonly"))
    window = alice.window("CALL")
    window.click("Answer")
    sipp.finish()
    window.see("Call ended")

    at = moments(sipp)
    resumed, bye = at[("SIP/2.0 200 Ok", 2)], sent_at(at, "BYE", 3)
    sent = datagrams()
    assert not [time for time, _ in sent if time < sent_at(at, "INVITE", 2)], "a datagram while held"
    assert any(resumed + 0.25 < time < bye for time, is_rtp in sent if is_rtp), "no sound after the resume"


def test_an_outgoing_call_offers_neither_hold_nor_transfer(provider, alice, far_end):
    """A number is no contact, and only a call with an online contact can be held, handed over with a hold first, or
    given video."""
    sipp = Sipp(far_end, [receive("INVITE"), reply("180 Ringing", tag=True), reply("200 OK", SDP, tag=True),
                          receive("ACK"), receive("BYE"), reply("200 OK")])
    alice.go("Dial pad", *THEIRS, "Call the number")
    window = alice.window("CALL")
    window.see("Connected")
    window.see("Keypad")
    assert not [control for control in ("Hold", "Resume", "Transfer", "Add video") if window.shows(control)]
    window.screenshot().save(alice.host.folder / "call-to-a-number.png")
    window.click("Hang up")
    sipp.finish()


def test_without_an_account_the_dial_pad_dials_nothing_and_says_where_to_enter_one(rig):
    service = Service(rig.host("service"))
    WebUser(service, service.host, "alice")
    alice = Desktop(rig.host("alice"), service, sound=False).start_signed_in()
    alice.go("Dial pad", *THEIRS)
    alice.main.see("Enter yours in Preferences, on the page Dial-out.")
    assert not any(item["name"] == "Call the number" and item["enabled"] for item in alice.main.items())
    alice.main.key("Return")
    # The command that opens Preferences follows the one that would have dialled, so a call would be there by now.
    alice.main.click("Open Preferences")
    alice.window("PREFS")
    assert not alice.screen("CALL")
