"""The dial-out account at Debian's stock kamailio, plain and with Digest on SQLite: its registration is refreshed,
kept while the provider's database is busy, regained by itself after the provider restarts, and ended at sign-out and
on quitting; its key presses go out as RFC 4733 events.

What the provider holds and what the wire carries decide.
"""

import re
import sqlite3
import time
from collections import defaultdict

import pytest

from rig import wait_until
from rig.capture import Capture
from rig.desktop import Desktop
from rig.kamailio import rows_of
from rig.service import Service
from rig.sipp import EVENTS, SDP, SDP_WITH_EVENTS, Sipp, receive, reply
from rig.web import WebUser
from test_dial_out import OURS, PASSWORDS, RTP_PORT, THEIRS, alice, far_end, provider  # noqa: F401 (fixtures)

EXPIRY = 60  # The shortest that the stock registrar grants.
REFRESH = (EXPIRY - 1) * 0.9
UNREACHABLE = "The dial-out server cannot be reached"


class Registrations:
    """The REGISTER requests of the client and the provider's answers to them, as the provider's wire has them."""

    FIELDS = ("frame.time_epoch", "ip.src", "sip.Method", "sip.Status-Code", "sip.CSeq.method", "sip.Call-ID",
              "sip.from.tag", "sip.CSeq.seq", "sip.Expires")

    def __init__(self, provider, client):
        self._client = client
        self._packets = Capture(provider.host, f"udp port {provider.port}", *self.FIELDS).packets

    def all(self):
        rows = [dict(zip(self.FIELDS, packet)) for packet in self._packets()]
        return [row for row in rows if row["sip.CSeq.method"] == "REGISTER"]

    def requests(self):
        return [row for row in self.all() if row["ip.src"] == self._client and row["sip.Method"] == "REGISTER"]

    def accepted(self):
        return [row for row in self.all() if row["sip.Status-Code"] == "200"]


@pytest.fixture
def short_lived(rig, provider):
    """A signed-in client whose dial-out account asked for a registration of EXPIRY seconds in the session that it
    began, and the provider's wire from before that session."""
    service = Service(rig.host("service"))
    WebUser(service, service.host, "alice")
    alice = Desktop(rig.host("alice"), service).start_signed_in()
    # Without an account the client sends no REGISTER: all that the wire holds is of the session with one.
    registrations = Registrations(provider, alice.host.address)
    alice.register_dial_out(provider, OURS, PASSWORDS[OURS], lasts=EXPIRY)
    wait_until(lambda: registrations.accepted(), "the registration")
    return alice, registrations


def test_the_registration_is_refreshed_before_it_runs_out(provider, short_lived):
    alice, registrations = short_lived
    first = float(registrations.accepted()[0]["frame.time_epoch"])
    wait_until(lambda: len(registrations.accepted()) >= 2, "the refresh", timeout=EXPIRY + 15)
    refreshed = float(registrations.accepted()[1]["frame.time_epoch"])
    assert REFRESH - 2 < refreshed - first < EXPIRY - 1
    assert bound(provider)

    # RFC 3261 10.2: one Call-ID and From tag for all, with a CSeq that grows.
    requests = registrations.requests()
    assert {(row["sip.Call-ID"], row["sip.from.tag"]) for row in requests} == \
        {(requests[0]["sip.Call-ID"], requests[0]["sip.from.tag"])}
    sequence = [int(row["sip.CSeq.seq"]) for row in requests]
    assert sequence == sorted(set(sequence)) and {row["sip.Expires"] for row in requests} == {str(EXPIRY)}


def test_the_client_registers_again_by_itself_after_the_provider_restarts(provider, short_lived):
    alice, registrations = short_lived
    alice.go("Dial pad")
    alice.main.see_no(UNREACHABLE)
    provider.stop()
    # The refresh goes unanswered: the user is told, and the client keeps trying.
    alice.main.see(UNREACHABLE, timeout=REFRESH + 36 + 10)
    alice.main.screenshot().save(alice.host.folder / "unregistered.png")
    asked = len(registrations.requests())

    provider.start()
    wait_until(lambda: bound(provider), "the new binding", timeout=30 + 10)
    alice.main.see_no(UNREACHABLE)
    alice.main.screenshot().save(alice.host.folder / "registered.png")
    assert len(registrations.requests()) > asked and registrations.accepted()[-1]["sip.CSeq.method"] == "REGISTER"

    # Quitting ends the new binding too, while the provider is there to answer.
    alice.stop()
    wait_until(lambda: not bound(provider), "the binding to end")
    last = registrations.requests()[-1]
    assert last["sip.Expires"] == "0" and registrations.accepted()[-1]["sip.CSeq.seq"] == last["sip.CSeq.seq"]
    assert {row["sip.Call-ID"] for row in registrations.requests()} == {last["sip.Call-ID"]}


def bound(provider):
    """Whether our number has a binding that has not ended: with the bindings in SQLite, the stock set-up lists one that
    was removed as "Expires: deleted" until it writes the table back."""
    dump = provider.host.run("/usr/sbin/kamcmd", "ul.dump", check=False).stdout
    ours = re.search(rf"AoR: {OURS}\b(.*?)(?=AoR:|\Z)", dump, re.DOTALL)
    return bool(ours and re.search(r"Expires: \d+", ours.group(1)))


def bindings_in_database(provider):
    return rows_of(provider.folder / "kamailio.db", "location", OURS)


def test_signing_out_leaves_the_provider_nothing_of_ours(provider, short_lived):
    alice, registrations = short_lived
    if provider.users:
        wait_until(lambda: bindings_in_database(provider) == 1, "the binding to be stored", timeout=70, interval=0.5)
    alice.go("Menu", "Sign out")
    alice.main.see("Sign in")
    wait_until(lambda: not bound(provider), "the binding to end")
    last = registrations.requests()[-1]
    assert last["sip.Expires"] == "0" and registrations.accepted()[-1]["sip.CSeq.seq"] == last["sip.CSeq.seq"]
    assert {row["sip.Call-ID"] for row in registrations.requests()} == {last["sip.Call-ID"]}
    if provider.users:
        # The stock set-up writes the table back every minute.
        wait_until(lambda: bindings_in_database(provider) == 0, "the binding to leave the table", timeout=70, interval=0.5)


def call_and_press(far_end, alice, answer, keys):
    """Calls the far end, which answers with `answer`, presses `keys` and returns what it received in RTP."""
    sipp = Sipp(far_end, [receive("INVITE"), reply("180 Ringing", tag=True), reply("200 OK", answer, tag=True),
                          receive("ACK"), receive("BYE"), reply("200 OK")])
    fields = ("rtp.p_type", "rtp.seq", "rtp.timestamp", "rtp.marker", "rtpevent.event_id", "rtpevent.end_of_event")
    options = ("-d", f"udp.port=={RTP_PORT},rtp", "-o", f"rtpevent.event_payload_type_value:{EVENTS}")
    capture = Capture(far_end, f"udp dst port {RTP_PORT}", *fields, options=options).packets
    alice.go("Dial pad", *THEIRS, "Call the number")
    window = alice.window("CALL")
    window.see("Connected")
    window.click("Keypad")
    for key in keys:
        window.click(key)

    def presses():
        found = defaultdict(list)
        for packet in capture():
            row = dict(zip(fields, packet))
            if row["rtp.p_type"] != "0":
                found[int(row["rtp.timestamp"])].append(row)
        return [found[timestamp] for timestamp in sorted(found)]

    return window, sipp, presses


def test_key_presses_reach_the_far_end_as_rfc_4733_events(provider, alice, far_end):
    window, sipp, presses = call_and_press(far_end, alice, SDP_WITH_EVENTS, "55#")
    wait_until(lambda: [sum(row["rtpevent.end_of_event"] == "1" for row in press) for press in presses()] == [3] * 3,
               "three whole key presses")
    window.click("Hang up")
    sipp.finish()

    for press, key in zip(presses(), ("5", "5", "11")):
        assert {row["rtp.p_type"] for row in press} == {EVENTS}
        assert {row["rtpevent.event_id"] for row in press} == {key}
        assert [row["rtp.marker"] for row in press] == ["1"] + ["0"] * (len(press) - 1)
        sequence = [int(row["rtp.seq"]) for row in press]
        assert sequence == list(range(sequence[0], sequence[0] + len(press)))


def test_a_far_end_that_offers_no_telephone_events_gets_none(provider, alice, far_end):
    window, sipp, presses = call_and_press(far_end, alice, SDP, "5")
    time.sleep(2)  # A key press would have gone out within a few frames.
    window.click("Hang up")
    sipp.finish()
    assert presses() == []


@pytest.fixture
def database_held(provider):
    """The provider's SQLite database, to be held in an exclusive transaction as another writer would hold it."""
    connection = sqlite3.connect(provider.folder / "kamailio.db", isolation_level=None, timeout=10)

    class Hold:
        def take(self):
            connection.execute("begin exclusive")

        def release(self):
            if connection.in_transaction:
                connection.execute("rollback")

    hold = Hold()
    yield hold
    hold.release()
    connection.close()


@pytest.mark.parametrize("provider", ["digest"], indirect=True)
def test_a_refresh_refused_while_the_database_is_busy_is_tried_again_before_the_binding_ends(
        provider, short_lived, database_held):
    alice, registrations = short_lived
    first = registrations.accepted()[0]
    begun = float(first["frame.time_epoch"])
    time.sleep(max(0.0, begun + REFRESH - 3 - time.time()))
    database_held.take()

    # The stock set-up cannot read the password, and challenges the refresh and its answer to the challenge alike.
    def refused():
        later = [row for row in registrations.all() if int(row["sip.CSeq.seq"]) > int(first["sip.CSeq.seq"])]
        # A capture that lags may already hold a try that followed.
        return [row["sip.Status-Code"] for row in later if row["sip.Status-Code"]][:2] == ["401", "401"]
    wait_until(refused, "the refresh to be refused", timeout=10)
    time.sleep(1)
    database_held.release()
    assert "database is locked" in provider.process.errors()

    wait_until(lambda: len(registrations.accepted()) >= 2, "the refresh", timeout=EXPIRY)
    assert float(registrations.accepted()[1]["frame.time_epoch"]) < begun + EXPIRY - 1
    assert bound(provider)
    assert len({row["sip.Call-ID"] for row in registrations.requests()}) == 1
