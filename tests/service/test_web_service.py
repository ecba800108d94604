import base64
import json
import random
import re
import sqlite3
import urllib.parse

import pytest

from rig import program
from rig.service import Service
from rig.web import PASSWORD, Refused, WebUser


@pytest.fixture
def service(rig):
    return Service(rig.host("server"))


@pytest.fixture
def users(rig, service):
    return [WebUser(service, rig.host(name), name).sign_in() for name in ("alice", "bob", "eve")]


def refusal(action, *arguments, **values):
    with pytest.raises(Refused) as caught:
        action(*arguments, **values)
    return caught.value.status


def contacts(user):
    return {contact["sipId"]: contact for contact in user.call("getContacts")["contacts"]}


def test_accounts_and_sessions(rig, service):
    host = rig.host("client")
    user = WebUser(service, host, "Ann@Example.org")
    for login, password, status in [("ann_example.org", PASSWORD, 409), ("../x", PASSWORD, 400), ("other", "short", 400)]:
        assert refusal(user.call, "createAccount", login=login, password=password) == status
    assert user.call("getServers", login="ann_example.org", password=PASSWORD)["reflector"] == service.address
    assert refusal(user.call, "getContacts") == 401

    first = user.sign_in().session
    assert first["sipId"] == "ann_example.org" and first["aid"] and "previousSession" not in first
    second = WebUser(service, host, user.login, create=False).sign_in(natPort="2")
    replaced = second.session["previousSession"]
    assert (replaced["natPort"], replaced["sid"], second.session["aid"]) == ("1", first["aid"], first["aid"])
    assert refusal(user.call, "getContacts") == 401
    assert user.sign_in().session["previousSession"]["sid"] == replaced["newSid"]
    user.call("signOut")
    assert "previousSession" not in second.sign_in(natPort="2").session

    for body, status in [("[", 400), ("[" * 100_000, 400), ('{"login": 5}', 400), ('{"login": "%s"}' % ("x" * 999), 413)]:
        assert refusal(user.post, "/signIn", body) == status
    statuses = [refusal(user.call, "getServers", login=user.login, password="guess") for _ in range(9)]
    assert statuses[:5] == [403] * 5 and 429 in statuses


def test_keys_and_addresses_go_only_to_contacts_that_are_not_blocked(users):
    alice, bob, eve = users
    assert set(eve.call("findUser", login="alice")) == {"sipId", "displayName"}
    assert alice.call("requestContact", sipId="bob")["aid"] == bob.session["aid"]
    assert refusal(alice.call, "answerRequest", sipId="bob", accept=True) == 409
    assert contacts(bob)["alice"]["status"] == "Authorize"
    bob.call("answerRequest", sipId="alice", accept=True)
    bob.call("setPicture", data="picture")
    assert [user.call("getPicture", sipId="bob")["data"] for user in users] == ["picture", "picture", ""]

    bob.call("blockContact", sipId="alice")
    blocked = contacts(alice)["bob"]
    assert (blocked["status"], blocked["aid"], blocked["natIp"]) == ("IAmBlocked", "", "")
    assert refusal(alice.call, "storeOfflineMessage", to="bob", text="hello") == 403
    bob.call("unblockContact", sipId="alice")
    assert contacts(alice)["bob"]["status"] == "Active"

    bob.call("blockContact", sipId="alice")
    assert alice.call("deleteContact", sipId="bob")["aid"] == ""
    assert refusal(alice.call, "requestContact", sipId="bob") == 403
    eve.call("requestContact", sipId="bob")
    bob.call("answerRequest", sipId="eve", accept=False)
    assert contacts(eve) == {}


def test_data_is_private_and_survives_a_kill(service, users):
    alice, bob, eve = users
    alice.befriend(bob)
    alice.call("storeOfflineMessage", to="bob", text="grüße '); DROP TABLE users; --")
    call = bob.call("addCallLog", sipId="alice", status="Missed", duration="0", startTime="2026/01/01 10:00:00")
    bob.call("setDialOut", account={"Password": "provider-secret"})
    service.process.kill()
    for path in service.data.glob("service.db*"):
        assert path.stat().st_mode & 0o77 == 0
        assert not any(secret.encode() in path.read_bytes() for secret in (PASSWORD, "provider-secret", bob.token))
    service.start()

    assert bob.call("getCounts") == {"offline": 1, "voice": 0, "video": 0, "missedCalls": 1}
    [message] = bob.call("listMessages", kind="offline")["messages"]
    assert message["from"] == "alice" and message["text"].startswith("grüße '")
    assert eve.call("listMessages", kind="offline")["messages"] == []
    assert refusal(eve.call, "deleteMessage", id=message["id"]) == 404
    eve.call("deleteCallLogs", id=call["id"])
    assert len(bob.call("listCallLogs")["calls"]) == 1
    assert bob.call("getDialOut")["account"] == {"Password": "provider-secret"}
    bob.call("deleteMessage", id=message["id"])
    assert set(bob.call("getCounts").values()) == {0}


def test_recordings_are_taken_only_from_the_senders_session(service, users):
    alice, bob, eve = users
    alice.befriend(bob)
    recording = random.Random(1).randbytes(2_000_000)
    coded = base64.encodebytes(recording).decode().replace("+", "_").replace("\n", "\r\n")

    def post(user, method, **fields):
        return user.post(service.url + method, urllib.parse.urlencode(fields), "application/x-www-form-urlencoded")

    message = {"loginid": "alice", "contactloginid": "bob", "msgdata": coded, "fileformat": "A & B"}
    # Behind one NAT, or on one machine, others share alice's address: only her token speaks for her.
    neighbour = WebUser(service, alice.host, "neighbour").sign_in()
    stranger = WebUser(service, alice.host, "alice", create=False)
    assert [refusal(post, user, "sendMessage", recType=3, **message) for user in (eve, neighbour)] == [403, 403]
    assert refusal(post, stranger, "sendMessage", recType=3, **(message | {"msgdata": "AAAA"})) == 401
    profile = {"aid": alice.session["aid"], "login": "alice", "file": coded, "format": "asf"}
    for method, fields, status in [("sendMessage", message | {"recType": 1}, 400),
                                   ("sendMessage", message | {"recType": 2, "msgdata": "AA<>"}, 400),
                                   ("sendMessage", message | {"recType": 2, "contactloginid": "eve"}, 403),
                                   ("saveVideoProfile", profile | {"aid": bob.session["aid"]}, 403),
                                   ("saveVideoProfile", profile | {"login": "bob"}, 403)]:
        assert refusal(post, alice, method, **fields) == status, fields
    assert b">OK<" in post(alice, "sendMessage", recType=3, seconds=12, **message)
    post(alice, "sendMessage", recType=2, **message)
    post(alice, "saveVideoProfile", **profile)

    [voice], [video] = (bob.call("listMessages", kind=kind)["messages"] for kind in ("voice", "video"))
    assert voice["text"] == "A & B" and bob.call("getVoiceMessage", id=voice["id"])["data"] == coded
    assert (voice["seconds"], video["seconds"]) == (12, 0)
    assert refusal(eve.call, "getVoiceMessage", id=voice["id"]) == 404
    urls = video["url"], contacts(bob)["alice"]["videoProfileUrl"]
    for url in urls:
        # The player speaks no TLS, and nobody may find a video by counting.
        parts = urllib.parse.urlsplit(url)
        assert parts.scheme == "http" and parts.netloc != urllib.parse.urlsplit(service.url).netloc
        assert re.fullmatch(r"/media/[A-Za-z0-9]{32,}", parts.path), url
        assert bob.host.run("curl", "-sf", url, text=False).stdout == recording
    assert urls[0] != urls[1]
    assert bob.host.run("curl", "-sf", "-r", "10-19", video["url"], text=False).stdout == recording[10:20]


def test_our_http_client_trusts_it_and_lists_come_from_its_folder(service, users):
    alice = users[0]
    assert alice.call("getCatalogue", name="stations") == {"items": []}
    assert refusal(alice.call, "getCatalogue", name="../service") == 404
    stations = [{"name": "Ours", "url": "files/ours.pls"}]
    (service.data / "stations.json").write_text(json.dumps(stations))
    assert alice.call("getCatalogue", name="stations") == {"items": stations}
    for damaged in "[{", "[1]", '{"items": []}':
        (service.data / "quotes.json").write_text(damaged)
        assert refusal(alice.call, "getCatalogue", name="quotes") == 409, damaged

    (service.data / "files").mkdir()
    (service.data / "files/ours.pls").write_text("[playlist]")
    probe = alice.host.start(program("http-probe"))
    probe.send(f"trust {service.data}/certificate.pem")
    for name, url, status in [("secure", service.url + "files/ours.pls", 200),
                              ("plain", alice.session["mediaUrl"] + "files/ours.pls", 200),
                              ("outside", alice.session["mediaUrl"] + "files/..%2Fservice.cfg", 404)]:
        probe.send(f"get {name} {url}")
        assert probe.expect(f"{name} (.*)")[1].startswith(str(status))


def test_a_database_of_the_first_version_keeps_its_messages_and_learns_their_length(rig, service, users):
    alice, bob, _ = users
    alice.befriend(bob)
    alice.call("storeOfflineMessage", to="bob", text="kept")
    service.stop()
    with sqlite3.connect(service.data / "service.db") as db:
        db.executescript("ALTER TABLE messages DROP COLUMN seconds; PRAGMA user_version = 1")
    service.start()
    alice, bob = (WebUser(service, user.host, user.login, create=False).sign_in() for user in (alice, bob))
    [message] = bob.call("listMessages", kind="offline")["messages"]
    assert (message["text"], message["seconds"]) == ("kept", 0)
    with sqlite3.connect(service.data / "service.db") as db:
        assert db.execute("PRAGMA user_version").fetchone() == (2,)
