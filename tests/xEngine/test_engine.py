"""Whole engines on hosts of their own, with the real service between them."""

import os
import select
import socket
import threading

import pytest

from rig import wait_until
from rig.capture import Capture
from rig.engines import Engine, befriend
from rig.kamailio import Kamailio
from rig.service import Service
from rig.sound import SoundServer
from rig.threads import HeldEnds

# What lets go of the sound devices after a sign-in: the stop, the watch of each stream and the keeper of its gain.
SOUND_STOP_THREADS = ("Sound stop", "Sound watch", "Audio gain")


@pytest.fixture
def service(rig):
    return Service(rig.host("service"))


def signed_in(rig, service, *names):
    return [Engine(rig.host(name), service).sign_in() for name in names]


def chat(sender, receiver, text="<b>grüß dich</b>"):
    sender.send("IM", sipid=receiver.name, text=text)
    receiver.expect("message", 1, sender.name, text, 1)


def test_from_strangers_to_buddies_and_out_again(rig, service):
    ann, bob = signed_in(rig, service, "ann", "bob")
    assert (ann.peer["NATIP"], ann.peer["NATPORT"], ann.peer["NATTYPE"]) == (ann.host.address, ann.peer["PORT"], "0")
    capture = Capture(ann.host, f"udp and host {bob.host.address}", "udp.payload")

    ann.send("P2P_ADDCONTACT", **bob.peer)
    bob.expect("auth", "ann", 1)
    bob.send("P2P_AUTHORIZE_CONTACT", **ann.peer, Action="ACCEPTED")
    ann.expect("buddy", "bob", 0)
    ann.expect("presence", "bob", "Online")
    bob.expect("presence", "ann", "Online")

    chat(ann, bob)
    ann.send("SYNCHRONIZE", type="CustomMessage", action="new", data="Café & <more>")
    bob.expect("notice", "ann", "CustomMessage", "new", "Café & <more>")
    for state in ("Away", "Offline", "Busy"):
        ann.send("PRESENCE", state=state)
        bob.expect("presence", "ann", state)

    bob.process.forget()
    ann.send("SIGNOUT")
    bob.expect("presence", "ann", "Offline")
    ann.expect("signed-out")
    ann.quit()

    payloads = [bytes.fromhex(payload) for payload, in capture.packets()]
    assert len(payloads) > 10 and not any(b"SIP/2.0" in payload for payload in payloads)


def test_blocking_unblocking_and_deleting(rig, service):
    ann, bob = signed_in(rig, service, "ann", "bob")
    befriend(ann, bob)

    ann.send("P2P_BLOCKCONTACT", SIPID="bob")
    bob.expect("presence", "ann", "Offline")
    bob.process.forget()
    ann.send("P2P_UNBLOCKCONTACT", **bob.peer)
    bob.expect("presence", "ann", "Online")

    ann.send("P2P_DELETECONTACT", **bob.peer)
    bob.expect("buddy", "ann", 1)


def test_a_client_without_chat_says_so(rig, service):
    ann, bob = signed_in(rig, service, "ann", "bob")
    befriend(ann, bob)
    bob.send("FEATURES", bits="0" * 20)
    bob.send("PRESENCE", state="Away")
    ann.expect("presence", "bob", "Away")

    ann.send("IM", sipid="bob", text="hello")
    assert "This feature is not supported at this time." in ann.expect("message", 1, "bob")
    assert bob.count("hello") == 0


def refuse_every_channel(listening):
    """A tunnel server that keeps both connections open and grants nothing."""
    connections = [listening.accept()[0] for _ in range(2)]
    while connections:
        for connection in select.select(connections, [], [])[0]:
            try:
                request = connection.recv(1)
            except OSError:
                request = b""
            if request in (b"\x02", b"\x03"):
                connection.sendall(b"\x04\x00\x00")
            elif not request:
                connections.remove(connection)


def test_a_silent_reflector_leads_to_the_tunnel_and_then_to_the_local_address(rig, service):
    ann, bob, eve, joe, kim = (Engine(rig.host(name), service) for name in ("ann", "bob", "eve", "joe", "kim"))
    for engine in (eve, joe, kim):
        engine.host.drop("udp dport 4000")
    ann.host.drop("meta l4proto udp")
    hanging_up, refusing = service.host.socket(socket.SOCK_STREAM), service.host.socket(socket.SOCK_STREAM)
    for listening in (hanging_up, refusing):
        listening.listen()
    threading.Thread(target=refuse_every_channel, args=(refusing,), daemon=True).start()
    ann.host.socket(port=10000)  # Another tunnelled client's.
    ann.prelogin()
    bob.prelogin()
    eve.prelogin(tunnel_port=1)
    joe.prelogin(tunnel_port=hanging_up.getsockname()[1])
    kim.prelogin(tunnel_port=refusing.getsockname()[1])
    hanging_up.accept()[0].close()
    hanging_up.close()
    for engine in (ann, bob, eve, joe, kim):
        engine.start()

    assert (ann.peer["NATIP"], ann.peer["NATTYPE"]) == (service.address, "2")
    for peer in (eve.peer, joe.peer, kim.peer):
        assert (peer["NATIP"], peer["NATPORT"], peer["NATTYPE"]) == (peer["IP"], peer["PORT"], "2")
    befriend(ann, bob)
    chat(ann, bob)
    chat(bob, ann)
    assert [engine.count("prelogin") for engine in (ann, eve, joe, kim)] == [1, 1, 1, 1]
    ann.quit()


def test_a_tunnel_that_breaks_after_sign_in_ends_the_session_and_the_next_one_tunnels_again(rig, service):
    ann, bob = (Engine(rig.host(name), service) for name in ("ann", "bob"))
    ann.host.drop("meta l4proto udp")
    ann.sign_in()
    bob.sign_in()
    assert ann.peer["NATIP"] == service.address
    befriend(ann, bob)

    ann.host.run("ss", "-K", "dst", service.address, "dport", "=", str(service.tunnel_port))
    ann.expect("sign-in", 7)
    ann.restart()
    ann.sign_in().load_contacts([bob.peer])
    assert ann.peer["NATIP"] == service.address
    ann.expect("presence", "bob", "Online")
    chat(bob, ann)


def test_the_dialout_account_registers_until_signing_out(rig, service):
    kamailio = Kamailio(rig.host("provider"))
    ann = Engine(rig.host("ann"), service)
    ann.send("PSTN", Username="5551", Password=kamailio.password, Domain=kamailio.domain, ProxyAddress=kamailio.address,
             Presence="true")
    ann.sign_in()
    wait_until(lambda: kamailio.registered() == ["5551"], "the binding")
    wait_until(lambda: kamailio.count("accepted PUBLISH from 5551 expires 600"), "the publication")
    wait_until(lambda: kamailio.count("accepted SUBSCRIBE from 5551 expires 900"), "the subscription")

    ann.send("SIGNOUT")
    ann.expect("signed-out")
    # What the server holds of us ended before the session did.
    for text in ("PUBLISH from 5551 expires 0", "SUBSCRIBE from 5551 expires 0"):
        assert kamailio.count("accepted " + text)
    assert not kamailio.registered()


def test_a_group_chat_line_reaches_the_others_once(rig, service):
    ann, bob, eve = signed_in(rig, service, "ann", "bob", "eve")
    befriend(ann, bob, eve)
    ann.send("STARTGROUPCHAT", id="g", sipids="bob,eve")
    for guest in (bob, eve):
        guest.expect("group", "LOADGROUPCHATPARAMSRECVER")
        guest.send("JOINGROUPCHAT", id="g")
        assert guest.name in ann.expect("group", "GROUPCHATSTATUS")

    line = "<groupchatid>g</groupchatid><sipid>bob</sipid><imdata>Grüße, 世界 &amp; co</imdata>"
    bob.send("SENDGROUPCHATIM", id="g", text="Grüße, 世界 & co")
    ann.expect("group", "GROUPCHATIMRECEIVED", line)
    eve.expect("group", "GROUPCHATIMRECEIVED", line)
    ann.send("ENDGROUPCHAT", id="g")
    for guest in (bob, eve):
        guest.expect("group", "", "")
    assert [engine.count(line) for engine in (ann, bob, eve)] == [1, 0, 1]


def test_a_second_sign_in_and_a_lost_link_end_the_session(rig, service):
    first, second = signed_in(rig, service, "ann")[0], Engine(rig.host("elsewhere"), service)
    second.name = "ann"
    second.sign_in()
    second.send("P2P_TERMINATEEXISTINGSESSION", **first.peer, SID=first.peer["AID"], NEWSID=second.peer["AID"])
    first.expect("sign-in", 4)

    second.host.link_down()
    second.expect("sign-in", 1)
    second.restart()
    second.prelogin().expect("sign-in", 1)


def test_an_adapter_that_comes_back_with_another_address_ends_the_session(rig, service):
    ann = signed_in(rig, service, "ann")[0]
    # Every socket of the session is bound to the old address.
    ann.host.ip("address flush dev eth0", "address add 10.99.254.1/16 dev eth0")
    ann.expect("sign-in", 1)


def test_a_sip_stack_that_stops_on_a_broken_socket_ends_the_session(rig, service):
    ann = signed_in(rig, service, "ann")[0]
    # The adapter is as it was, but nothing could reach the user any more.
    ann.send("SOCKETFAILED")
    ann.expect("sign-in", 1)


def test_a_buddy_who_signs_in_again_is_reached_by_one_who_stayed(rig, service):
    ann, bob = signed_in(rig, service, "ann", "bob")
    befriend(ann, bob)
    for _ in range(2):
        ann.send("SIGNOUT")
        bob.expect("presence", "ann", "Offline")
        ann.expect("signed-out")
        ann.restart()
        # Bob hears of her new address only from her own notice.
        ann.sign_in().load_contacts([bob.peer])
        ann.expect("presence", "bob", "Online")
        bob.expect("presence", "ann", "Online")
        chat(bob, ann)


def test_the_wait_for_the_sign_ins_sound_lasts_until_nothing_of_the_devices_runs(rig, service):
    # The sign-in tries the sound devices and lets go of them on threads of its own; a bench times what follows it
    # from the end of that wait, so no thread of the devices, nor of the sound server's client library, may outlast it.
    # Those threads mostly end before the wait begins, so each is held at its end until the wait is seen to wait for it.
    host = rig.host("ann")
    SoundServer(host)
    ann = Engine(host, service)
    with HeldEnds(ann.process.pid, SOUND_STOP_THREADS) as ends:
        ann.sign_in()
        ends.wait(ann.expect_sound_stopped)
    tasks = f"/proc/{ann.process.pid}/task"
    names = set()
    for thread in os.listdir(tasks):
        try:
            with open(f"{tasks}/{thread}/comm") as comm:
                names.add(comm.read().strip())
        except FileNotFoundError:
            pass
    assert not names & {*SOUND_STOP_THREADS, "Sound control", "threaded-ml"}


def test_signing_in_and_out_repeatedly_leaks_nothing(rig, service):
    hosts = [rig.host(name) for name in ("ann", "bob")]
    for host in hosts:
        SoundServer(host)
    ann, bob = (Engine(host, service) for host in hosts)

    def resources():
        return [len(os.listdir(f"/proc/{ann.process.pid}/{kind}")) for kind in ("fd", "task")]

    after_first = None
    for in_call, orderly in [(True, True), (False, True), (True, False), (True, True)]:
        # A refused login, and a start that comes twice.
        ann.prelogin().expect("prelogin", 1)
        ann.send("P2PFAILED")
        ann.expect("prelogin", 0)
        ann.sign_in().send("P2PSTART", AID="again")
        bob.sign_in()
        befriend(ann, bob)
        if in_call:
            ann.send("PLACECALL", sipid="bob", callid="call")
            bob.expect("session", 2, "call")
            bob.send("ACCEPTCALL", callid="call")
            ann.expect("session", 1, "call")
        if orderly:
            ann.send("SIGNOUT")
            ann.expect("signed-out")
            if in_call:
                bob.expect("session", 0, "call")
        ann.restart()
        bob.restart()
        after_first = after_first or resources()
        wait_until(lambda: all(now <= then for now, then in zip(resources(), after_first)), "no more than before")
    ann.quit()
    bob.quit()
