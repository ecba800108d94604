"""Sign-in, chat and a long contact list. Our figures include the pipes to and from the engines' processes."""

import statistics
import time

from compare import fresh_rig, report
from rig.engines import Engine, befriend
from rig.processes import program
from rig.service import Service
from rig.sound import SoundServer

CONTACTS = 1000


def milliseconds(work, rounds, prepare=lambda: None):
    times = []
    for _ in range(rounds):
        prepare()
        start = time.perf_counter()
        work()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


with fresh_rig() as rig:
    service = Service(rig.host("service"))
    hosts = [rig.host(name) for name in ("ann", "bob")]
    SoundServer(hosts[0])
    ann, bob = (Engine(host, service) for host in hosts)
    here, there = (host.socket() for host in hosts)

    def bare_sign_in():
        """A reflector's answer, then the start of the media by bare libraries: what a sign-in takes at the least."""
        start = time.perf_counter()
        service.reflect(here)
        return (time.perf_counter() - start) * 1000 + float(ann.host.run(program("bare-media-start")).stdout)

    # By turns, so that the load of the machine touches both alike.
    signed_in, bare = zip(*((milliseconds(ann.sign_in, 1, ann.restart), bare_sign_in()) for _ in range(7)))
    report("engine: sign-in, with sound / a reflector's answer and bare libsrtp and PortAudio starting",
           statistics.median(signed_in), statistics.median(bare), "ms", "ours <= reference + 50 ms")

    def chat():
        ann.send("IM", sipid="bob", text="hello")
        bob.expect("message", 1)

    def round_trip():
        here.sendto(bytes(500), there.getsockname())
        there.sendto(*there.recvfrom(1000))
        here.recv(1000)

    befriend(ann, bob.sign_in())
    report("engine: chat line / UDP round trip", milliseconds(chat, 101), milliseconds(round_trip, 101), "ms",
           "ours <= 1 ms")

    port = there.getsockname()[1]
    contacts = [bob.peer | {"SIPID": f"user{number}", "PORT": port, "NATPORT": port} for number in range(CONTACTS)]

    def load():
        ann.load_contacts(contacts)
        ann.send("REFRESHPRESENCE", sipid=contacts[-1]["SIPID"])
        ann.expect("presence", contacts[-1]["SIPID"])

    def announce():
        # What the announcements are on the wire: one datagram each, of 704-720 bytes here.
        for _ in range(CONTACTS):
            here.sendto(bytes(712), there.getsockname())

    def signed_in_anew():
        ann.restart()
        ann.sign_in()
        # The sign-in lets go of the sound devices that it tried without waiting for that: the clock starts once they
        # are let go of, or the row would time the end of the sign-in too.
        ann.expect_sound_stopped()

    # By turns as well: a busy moment of the machine falls on both.
    loaded, sent = zip(*((milliseconds(load, 1, signed_in_anew), milliseconds(announce, 1)) for _ in range(5)))
    report("engine: 1,000 contacts / a datagram to each", statistics.median(loaded), statistics.median(sent), "ms",
           "ours < 100 ms")

    def check():
        # Each of them had blocked us, and the list that the window checks says that none does any more: each is
        # announced.
        listed = [f"{contact['SIPID']}:active" for contact in contacts] + [f"{bob.name}:active"]
        ann.send("BUDDYCHECK", entries=",".join(listed))
        ann.send("REFRESHPRESENCE", sipid=contacts[-1]["SIPID"])
        ann.expect("presence", contacts[-1]["SIPID"])

    def blocking_us():
        signed_in_anew()
        ann.load_contacts(contacts, status="IAmBlocked")
        # Once our buddy's presence is in, the list is loaded.
        ann.load_contacts([bob.peer])
        ann.send("REFRESHPRESENCE", sipid=bob.name)
        ann.expect("presence", bob.name)
        # The thousand's key schedules are made on threads of their own after the list is in: the check's clock starts
        # once they are done, or it would time their making too.
        ann.expect_schedules_made()

    checked, sent = zip(*((milliseconds(check, 1, blocking_us), milliseconds(announce, 1))
                          for _ in range(5)))
    report("engine: 1,000 buddies unblocking us in a check / a datagram to each", statistics.median(checked),
           statistics.median(sent), "ms", "ours < 100 ms")
