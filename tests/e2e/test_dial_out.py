"""Calls of the dial-out account through Debian's stock kamailio, plain and with Digest on SQLite.

The far end is SIPp, which keeps its route set as RFC 3261 12.1 says. What the provider's wire carries decides.
"""

import pytest

from rig import wait_until
from rig.capture import Capture
from rig.desktop import Desktop
from rig.kamailio import StockKamailio
from rig.service import Service
from rig.sipp import SDP, Sipp, receive, register, reply, request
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
    """Each SIP message through the provider: (source, destination, method, status, CSeq method)."""
    capture = Capture(provider.host, f"udp port {provider.port}", "ip.src", "ip.dst", "sip.Method",
                      "sip.Status-Code", "sip.CSeq.method")
    return capture.packets


@pytest.fixture
def alice(rig, provider):
    """A signed-in client whose dial-out account is registered at the provider."""
    service = Service(rig.host("service"))
    WebUser(service, service.host, "alice")
    alice = Desktop(rig.host("alice"), service).start_signed_in()
    alice.go("Menu", "Preferences")
    window = alice.window("PREFS")
    window.click("Dial-out")
    for field, text in [("User name", OURS), ("Password", PASSWORDS[OURS]), ("Domain", provider.domain),
                        ("Proxy", provider.address)]:
        window.fill(field, text)
    window.click("Save")
    window.wait_closed()
    alice.stop()
    alice.start_signed_in()
    wait_until(lambda: OURS in provider.registered(), "the registration")
    return alice


@pytest.fixture
def far_end(rig, provider):
    """The host of the far end, registered at the provider as THEIRS. Its SIPp listens on port 5060."""
    host = rig.host("far")
    register(host, provider, THEIRS, PASSWORDS[THEIRS] if provider.users else None)
    return host


def call_in(far_end, provider, *steps):
    """SIPp calls our number from the far end through the provider, and goes on with `steps` once it rang."""
    return Sipp(far_end, [request("INVITE", 1, SDP, in_dialog=False), *TRYING, *steps],
                remote=f"{provider.address}:{provider.port}", service=OURS)


def rtp(far_end):
    """A function that gives the sound packets that have reached the far end so far."""
    capture = Capture(far_end, f"udp dst port {RTP_PORT}", "rtp.seq", options=("-d", f"udp.port=={RTP_PORT},rtp"))
    return capture.packets


def passed(packets, method, sender, receiver, provider):
    """Whether a request went from sender to provider and on to receiver."""
    return all((source, destination, method, "") in [packet[:4] for packet in packets]
               for source, destination in ((sender, provider.address), (provider.address, receiver)))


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
