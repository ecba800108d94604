"""Calls between whole engines with sound servers, through real NATs, the relay and the tunnel."""

import errno
import os
import re
import time

import numpy as np
import pytest

from rig import wait_until
from rig.processes import PATIENCE, ROOT
from rig.capture import Capture
from rig.engines import ROUTES, Engine, another_client, befriend, hand_over, hosts_on_route
from rig.kamailio import Kamailio
from rig.service import Service
from rig.sipp import EVENTS, SDP, SDP_WITH_EVENTS, Sipp, receive, reply, request
from rig.sound import SoundServer, correlation, decode, level, likeness, pcmu, speech

ANN = speech("Good morning, this is Ann on the line")
BOB = speech("Hello there, how was your journey", voice="en+f3")
EVE = speech("Eve here, calling about the meeting", voice="en+m3")


def connect(caller, callee, callid):
    caller.send("PLACECALL", sipid=callee.name, callid=callid)
    callee.expect("session", 2, callid)
    callee.send("ACCEPTCALL", callid=callid)
    caller.expect("session", 1, callid)


def two_in_a_call(rig):
    """Ann and Bob signed in, each with a sound server, as buddies in the call "call"."""
    service = Service(rig.host("service"))
    hosts = [rig.host(name) for name in ("ann", "bob")]
    sounds = [SoundServer(host) for host in hosts]
    ann, bob = (Engine(host, service).sign_in() for host in hosts)
    befriend(ann, bob)
    connect(ann, bob, "call")
    return ann, bob, sounds


@pytest.mark.parametrize("route", ROUTES)
def test_speech_crosses_each_route_and_the_call_ends_on_both_sides(rig, route):
    service = Service(rig.host("service"))
    hosts = hosts_on_route(rig, route)
    sounds = [SoundServer(host) for host in hosts]
    ann, bob = (Engine(host, service).sign_in() for host in hosts)
    befriend(ann, bob)
    # Sound leaves Ann's host in datagrams larger than the reflector's, and from other ports than SIP's. On the tunnel
    # no UDP gets out at all.
    sent = f"udp and src host {ann.host.address} and not src port {ann.peer['PORT']} and greater 150"
    media = Capture(ann.host, sent, "ip.dst")

    connect(ann, bob, "call")
    for (speaker, words), listener in zip([(sounds[1], BOB), (sounds[0], ANN)], sounds):
        talking = speaker.say(words, repeat=60)
        listener.wait_to_hear(words)
        talking.stop()

    bob.send("ENDCALL", callid="call")
    ann.expect("session", 0, "call")
    bob.expect("session", 0, "call")
    for engine, direction in ((ann, "Outgoing"), (bob, "Incoming")):
        duration = re.search(r"<status>(\w+)</status><duration>(\d+)<", engine.expect("log")).groups()
        assert duration[0] == direction and int(duration[1]) >= 1

    destinations = {address for address, in media.packets()}
    wanted = {"private": {bob.host.address}, "public": {bob.host.public_address}, "relay": {service.address}}
    assert destinations == wanted.get(route, set())
    ann.quit()
    bob.quit()


def test_a_call_outlasts_a_link_that_is_down_for_a_moment(rig):
    ann, bob, sounds = two_in_a_call(rig)

    ann.host.link_down()
    # The engine looks at the adapter every 750 ms; the session lasts through several of those looks.
    with pytest.raises(AssertionError, match="no line like"):
        ann.process.expect("^sign-in\t", timeout=4)
    ann.host.link_up()
    talking = sounds[0].say(ANN, repeat=60)
    sounds[1].wait_to_hear(ANN)
    talking.stop()
    bob.send("ENDCALL", callid="call")
    ann.expect("session", 0, "call")
    assert ann.count("sign-in\t") == 1
    ann.quit()
    bob.quit()


@pytest.mark.parametrize("route", ROUTES)
def test_a_call_handed_over_to_another_client_of_the_account_goes_on_from_there(rig, route):
    service = Service(rig.host("service"))
    laptop_host, bob_host = hosts_on_route(rig, route, names=("laptop", "bob"))
    hosts = [rig.host("ann"), bob_host, laptop_host]
    sounds = [SoundServer(host) for host in hosts]
    ann, bob = (Engine(host, service).sign_in() for host in hosts[:2])
    # Bob's router lets nothing from Ann in before he has written to her. Her first notice would be lost there, and its
    # repetition a moment later could reach him after the laptop's, point him back at the client that hands over, and
    # send his answer to the hand-over there. So Bob writes first.
    told = Capture(bob.host, f"udp and dst host {ann.host.address}", "ip.dst")
    bob.load_contacts([ann.peer])
    wait_until(told.packets, "Bob's first notice to Ann")
    ann.load_contacts([bob.peer])
    for engine, other in ((ann, bob), (bob, ann)):
        engine.expect("presence", other.name, "Online")
    connect(ann, bob, "call")

    # Only a client whose presence the dial-out server has is shown busy in a call. That server needs UDP, which the
    # tunnel's host cannot send.
    busy_shown = route != "tunnel"
    laptop = another_client(ann, hosts[2])
    if busy_shown:
        kamailio = Kamailio(rig.host("provider"))
        laptop.send("PSTN", Username="5551", Password=kamailio.password, Domain=kamailio.domain,
                    ProxyAddress=kamailio.address, Presence="true")
    laptop.sign_in().load_contacts([bob.peer])
    laptop.expect("presence", "bob", "Online")
    if busy_shown:
        wait_until(lambda: kamailio.published("5551"), "the publication")

    sent = f"udp and src host {laptop.host.address} and not src port {laptop.peer['PORT']} and greater 150"
    media = Capture(laptop.host, sent, "ip.dst")
    hand_over(ann, laptop)
    laptop.expect("call-state", 1, "call", "bob")
    if busy_shown:
        laptop.expect("presence", "", "Busy")
    ann.expect("sign-in", 4)
    for (speaker, words), listener in zip([(sounds[2], ANN), (sounds[1], BOB)], [sounds[1], sounds[2]]):
        talking = speaker.say(words, repeat=60)
        listener.wait_to_hear(words)
        talking.stop()

    bob.send("ENDCALL", callid="call")
    laptop.expect("session", 0, "call")
    if busy_shown:
        laptop.expect("presence", "", "Online")
        bob.expect("presence", "ann", "Online")
    # Bob's engine chose its end of the media by the account's name, from where Ann's first client was, and may have
    # told the laptop its public address as well. On the tunnel no UDP gets out at all.
    wanted = {"private": {bob.host.address}, "public": {bob.host.public_address}, "relay": {service.address}}
    assert wanted.get(route, set()) <= {address for address, in media.packets()}
    for engine in (ann, bob, laptop):
        engine.quit()


def three_friends(rig):
    """Ann, Bob and Eve signed in, each with a sound server, and each a contact of the others."""
    service = Service(rig.host("service"))
    hosts = [rig.host(name) for name in ("ann", "bob", "eve")]
    sounds = [SoundServer(host) for host in hosts]
    engines = [Engine(host, service).sign_in() for host in hosts]
    befriend(*engines)
    return engines, sounds


def test_an_attended_transfer_leaves_the_other_two_talking(rig):
    (ann, bob, eve), sounds = three_friends(rig)
    connect(ann, bob, "first")

    ann.send("TRANSFERCALL2", callid="first", sipid="eve")
    replacement = bob.expect("session", 16, "first").split("\t")[1]
    eve.expect("session", 2, replacement)
    eve.send("ACCEPTCALL", callid=replacement)
    bob.expect("session", 1, replacement)
    ann.expect("session", 0, "first")
    bob.expect("session", 0, "first")

    talking = sounds[1].say(BOB, repeat=60)
    sounds[2].wait_to_hear(BOB)
    talking.stop()
    sounds[2].say(EVE, repeat=60)
    sounds[1].wait_to_hear(EVE)
    assert "<status>Outgoing</status>" in ann.expect("log")
    assert replacement not in "".join(ann.process.lines)
    for engine in (ann, bob, eve):
        engine.quit()


def test_mute_and_hold_silence_a_call_until_they_end(rig):
    ann, bob, sounds = two_in_a_call(rig)
    sounds[0].say(ANN, repeat=200)
    sounds[1].wait_to_hear(ANN)

    for silence, sound in (("MUTECALL", "UNMUTECALL"), ("HOLDCALL", "UNHOLDCALL")):
        ann.send(silence, callid="call")
        if silence == "HOLDCALL":
            ann.expect("session", 3, "call")
        sounds[1].wait_for_silence()
        ann.send(sound, callid="call")
        sounds[1].wait_to_hear(ANN)
    ann.expect("session", 1, "call")
    ann.quit()
    bob.quit()


def everyone_hears_the_others(sounds):
    for number, (speaker, words) in enumerate(zip(sounds, (ANN, BOB, EVE))):
        talking = speaker.say(words, repeat=60)
        for listener in sounds[:number] + sounds[number + 1:]:
            listener.wait_to_hear(words)
        talking.stop()


@pytest.mark.parametrize("merged_by", ["LINKCALLS", "MERGECALL", "STARTCONFERENCE"])
def test_three_hear_each_other_in_a_conference_and_muting_it_silences_the_host(rig, merged_by):
    (ann, bob, eve), sounds = three_friends(rig)
    if merged_by == "STARTCONFERENCE":
        ann.send("STARTCONFERENCE", sipids="bob,eve")
        for guest in (bob, eve):
            leg = guest.expect("session", 2).split("\t")[0]
            guest.send("ACCEPTCALL", callid=leg)
        conference = [ann.expect("session", 10).split("\t")[-1] for _ in range(2)][0]
    else:
        connect(ann, bob, "first")
        if merged_by == "LINKCALLS":
            ann.send("HOLDCALL", callid="first")
            ann.expect("session", 3, "first")
            connect(ann, eve, "second")
            ann.send("LINKCALLS")
        else:
            eve.send("PLACECALL", sipid="ann", callid="second")
            ann.expect("session", 2, "second")
            ann.send("MERGECALL", callid="second")
            eve.expect("session", 1, "second")
        conference = ann.expect("conference").split("\t")[0]
    everyone_hears_the_others(sounds)

    ann.send("MUTECONFERENCE", id=conference, mute=1)
    talking = sounds[0].say(ANN, repeat=100)
    for guest in sounds[1:]:
        guest.wait_for_silence()
    ann.send("MUTECONFERENCE", id=conference, mute=0)
    for guest in sounds[1:]:
        guest.wait_to_hear(ANN)
    talking.stop()
    for engine in (ann, bob, eve):
        engine.quit()


def test_a_dialled_out_call_speaks_pcmu_and_dtmf_and_refusals_end_calls(rig):
    callee = rig.host("callee")
    kamailio = Kamailio(rig.host("provider"), routes={"5550": f"{callee.address}:5060"})
    host = rig.host("ann")
    SoundServer(host)
    ann = Engine(host, Service(rig.host("service")))
    ann.send("PSTN", Username="5551", Password=kamailio.password, Domain=kamailio.domain, ProxyAddress=kamailio.address)
    ann.sign_in()
    wait_until(lambda: kamailio.registered() == ["5551"], "the binding")

    media = Capture(callee, "udp dst port 6000", "rtp.p_type", "rtpevent.event_id",
                    options=("-d", "udp.port==6000,rtp", "-o", f"rtpevent.event_payload_type_value:{EVENTS}"))
    # The far end refuses the hold that an attended transfer begins with, as when it is changing the call itself.
    sipp = Sipp(callee, [receive("INVITE"), reply("180 Ringing", tag=True), reply("200 OK", SDP_WITH_EVENTS, tag=True),
                         receive("ACK"), receive("INVITE"), reply("491 Request Pending"), receive("ACK"),
                         receive("BYE"), reply("200 OK")])
    ann.send("PLACECALL", sipid="5550", callid="out")
    ann.expect("session", 1, "out")
    ann.send("DTMF", callid="out", digit="7")
    wait_until(lambda: (EVENTS, "7") in media.packets(), "the digit")
    # The key press goes out in place of the voice for as long as it lasts, and a sound server that is slow to give the
    # engine its frames holds back what follows: the call lasts until the voice has come as well.
    wait_until(lambda: "0" in {kind for kind, _ in media.packets()}, "the voice after the digit")
    ann.send("TRANSFERCALL2", callid="out", sipid="5552")
    ann.expect("session", 15, "out")  # The transfer has failed,
    ann.expect("session", 1, "out")  # and the call goes on.
    ann.send("ENDCALL", callid="out")
    ann.expect("session", 0, "out")
    sipp.finish()
    assert kamailio.count("challenged INVITE from 5551") == 1

    sipp = Sipp(callee, [receive("INVITE"), reply("486 Busy Here", tag=True), receive("ACK")])
    ann.send("PLACECALL", sipid="5550", callid="busy")
    ann.expect("session", 0, "busy")
    sipp.finish()

    ann.send("DONOTDISTURB", on=1)
    sipp = Sipp(rig.host("caller"), [request("INVITE", 1, SDP, in_dialog=False), receive(100, optional=True),
                                     receive(180, optional=True), receive(480), request("ACK", 1)],
                remote=kamailio.address, service="5551")
    sipp.finish()
    ann.process.expect("^log\t<sipid>sipp</sipid><status>Missed</status><duration>0<")
    ann.quit()


class PipedMusic:
    """An install folder for an engine whose music on hold comes through a pipe, so that each time the engine opens
    the music it waits until the test gives it."""

    def __init__(self, host):
        self.folder = host.folder / "install"
        (tones := self.folder / "Tones").mkdir(parents=True)
        for tone in (ROOT / "Tones").iterdir():
            (tones / tone.name).symlink_to(tone)
        self.pipe = tones / "musiconhold.wav"
        self.pipe.unlink()
        os.mkfifo(self.pipe)
        self._writer = None

    def opened(self):
        """Waits for the engine to open the music, which it reads once `play` gives it."""
        def writer():
            try:
                return os.open(self.pipe, os.O_WRONLY | os.O_NONBLOCK)
            except OSError as error:
                assert error.errno == errno.ENXIO
                return None

        self._writer = wait_until(writer, "the engine to open the music")

    def play(self):
        if self._writer is None:
            self.opened()
        os.set_blocking(self._writer, True)
        with open(self._writer, "wb") as writer:
            writer.write((ROOT / "Tones/musiconhold.wav").read_bytes())
        self._writer = None


def test_a_caller_hears_music_while_the_call_rings_and_nothing_of_the_room_before_the_answer(rig):
    kamailio = Kamailio(rig.host("provider"))
    host = rig.host("ann")
    sound = SoundServer(host)
    music = PipedMusic(host)
    ann = Engine(host, Service(rig.host("service")), f"--install-folder={music.folder}")
    ann.send("PSTN", Username="5551", Password=kamailio.password, Domain=kamailio.domain, ProxyAddress=kamailio.address)
    ann.sign_in()
    ann.send("FUNTONE", on=1)
    wait_until(lambda: kamailio.registered() == ["5551"], "the binding")
    talking = sound.say(ANN, repeat=300)  # Ann's room, which a caller must not hear before she answers.

    def call(name, *hanging_up):
        """From a caller of its own, whose sound comes to its port 6000; gives the socket and SIPp."""
        caller = rig.host(name)
        media = caller.socket(port=6000)
        sipp = Sipp(caller, [request("INVITE", 1, SDP, in_dialog=False), receive(100, optional=True),
                             receive(180, optional=True), receive(183), receive(200), request("ACK", 1), *hanging_up],
                    remote=kamailio.address, service="5551")
        return media, sipp

    def heard(media, count):
        return np.concatenate([pcmu(media.recv(2048)) for _ in range(count)])

    def arriving(media, seconds):
        """What comes in the time, if anything."""
        samples, end = [np.zeros(0)], time.monotonic() + seconds
        media.settimeout(0.1)
        while time.monotonic() < end:
            try:
                samples.append(pcmu(media.recv(2048)))
            except TimeoutError:
                pass
        media.settimeout(PATIENCE)
        return np.concatenate(samples)

    # While she talks to one caller, the microphone is open when the next call comes.
    first_media, first_sipp = call("first", receive("BYE"), reply("200 OK"))
    music.play()
    first = ann.expect("session", 2).split("\t")[0]
    ann.send("ACCEPTCALL", callid=first)
    ann.expect("session", 1, first)
    wait_until(lambda: level(heard(first_media, 25)) > 300, "Ann's voice")

    # The music is slow to start: until it does, the caller hears nothing.
    # She hangs up herself: a caller that did so at once would leave nothing to hear.
    media, sipp = call("second", receive("BYE"), reply("200 OK"))
    music.opened()
    assert level(arriving(media, 1.5)) < 10, "the room while the music starts"
    music.play()
    second = ann.expect("session", 2).split("\t")[0]

    ringing = heard(media, 150)
    tune = decode(ROOT / "Tones/musiconhold.wav")
    start = np.argmax(np.correlate(ringing[:4000].astype(float), tune[:800].astype(float)))
    assert correlation(ringing[start:start + 8000], tune[:800]) > 0.9, "the music"
    assert level(ringing[:start]) < 10, "the room before the music"

    ann.send("ENDCALL", callid=first)
    first_sipp.finish()
    ann.send("ACCEPTCALL", callid=second)
    answered = []
    wait_until(lambda: answered.append(heard(media, 50)) or
               likeness(np.concatenate(answered)[-3 * len(ANN):], ANN) > 0.5, "Ann's voice after her answer")
    talking.stop()
    ann.send("ENDCALL", callid=second)
    sipp.finish()
    ann.quit()


def test_a_link_that_the_held_peer_refuses_gives_the_connected_call_its_sound_back(rig):
    (ann, bob, eve), sounds = three_friends(rig)
    connect(ann, bob, "first")
    ann.send("HOLDCALL", callid="first")
    ann.expect("session", 3, "first")
    connect(ann, eve, "second")
    talking = sounds[0].say(ANN, repeat=300)
    sounds[2].wait_to_hear(ANN)

    # Bob's own change of the call is on its way, kept from Ann, when her resume comes: he refuses it.
    resume = Capture(bob.host, f"udp and src port {ann.peer['PORT']} and dst port {bob.peer['PORT']} and greater 600")
    # Only a re-INVITE with its offer is this long. The drop is on the switch's side, so Bob's own capture still sees
    # his hold leave.
    hold = Capture(bob.host, f"udp and src port {bob.peer['PORT']} and dst port {ann.peer['PORT']} and greater 600")
    bob.host.drop(f"udp sport {bob.peer['PORT']}")
    bob.send("HOLDCALL", callid="first")
    wait_until(hold.packets, "Bob's hold on its way")
    ann.send("LINKCALLS")
    wait_until(resume.packets, "Ann's resume at Bob's")
    bob.host.heal()
    ann.expect("session", 1, "second")
    sounds[2].wait_to_hear(ANN)
    talking.stop()
    assert not any(line.startswith("conference") for line in ann.process.lines)
    for engine in (ann, bob, eve):
        engine.quit()


def test_a_file_arrives_whole_in_the_received_files(rig):
    service = Service(rig.host("service"))
    ann, bob = (Engine(rig.host(name), service).sign_in() for name in ("ann", "bob"))
    befriend(ann, bob)
    sent = ann.host.folder / "notes, part 1.bin"
    sent.write_bytes(os.urandom(300_000))

    ann.send("SENDFILE", sipid="bob", callid="file", path=sent)
    bob.expect("session", 7, "file", "ann")
    bob.send("ACCEPTFILE", callid="file")
    for engine in (ann, bob):
        engine.expect("session", 8, "file")
        engine.expect("session", 9, "file")
    [received] = [path for path in bob.host.folder.rglob(sent.name) if path.is_file()]
    assert received.parent.name == "ReceivedFiles" and received.read_bytes() == sent.read_bytes()
    ann.quit()
    bob.quit()


def test_video_comes_and_goes_while_the_peer_holds_and_resumes(rig):
    ann, bob, _ = two_in_a_call(rig)
    ann.send("ADDVIDEO", callid="call")
    # As the call windows do: they switch to video, and then have the paths opened.
    for engine in (ann, bob):
        engine.process.expect("^helper\t2\tcall$")
        engine.send("SHOWVIDEO", callid="call")
        engine.process.expect("^helper\t0\tcall$")
        engine.send("MEDIAASSIST", callid="call")

    # The changes cross, and a side refuses what comes while its own is open; nothing may hang.
    for _ in range(5):
        for engine, command in ((ann, "REMOVEVIDEO"), (bob, "HOLDCALL"), (ann, "ADDVIDEO"), (bob, "UNHOLDCALL")):
            engine.send(command, callid="call")
    ann.send("ENDCALL", callid="call")
    for engine in (ann, bob):
        engine.expect("session", 0, "call")

    connect(bob, ann, "again")
    bob.send("ENDCALL", callid="again")
    for engine in (ann, bob):
        engine.expect("session", 0, "again")
        engine.quit()
