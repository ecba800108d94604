"""An engine without a user interface (tests/xEngine/peer). The test plays the screen and the web service."""

import itertools
import os
import re
import select
from xml.etree import ElementTree

from .processes import PATIENCE, program
from .threads import thread_descriptor, threads_have_descriptors

_accounts = itertools.count(1000)


class Engine:
    """The user has the name of the host. `options` go on the engine's command line."""

    def __init__(self, host, service, *options):
        self.host = host
        self.name = host.name
        self.service = service
        self.aid = str(next(_accounts))  # The service gives an account one, which every sign-in uses.
        service.enrol(host)
        self.process = host.start(program("engine-peer"), *options)
        self.expect("ready")

    def send(self, command, **data):
        self.process.send("\t".join([command, *(f"{name}={value}" for name, value in data.items())]))

    def expect(self, *fields):
        """Waits for an event that begins with these fields, and returns the rest of them."""
        start = "\t".join(re.escape(str(field)) for field in fields)
        return self.process.expect(f"^{start}(?:$|\t(.*))").group(1)

    def count(self, text):
        return sum(text in line for line in self.process.lines)

    def prelogin(self, tunnel_port=None):
        """Afterwards `peer` holds what the web service would tell the others."""
        self.send("PRELOGIN", loginid=self.name, Reflector=self.service.address, TunnelIP=self.service.address,
                  TunnelPort=tunnel_port or self.service.tunnel_port)
        return self

    def start(self):
        addresses = ElementTree.fromstring(f"<data>{self.expect('prelogin', 1)}</data>")
        self.peer = {field.tag.upper(): field.text for field in addresses}
        self.peer.update(SIPID=self.name, AID=self.aid)
        self.send("P2PSTART", AID=self.peer["AID"], Desktop="true")
        self.expect("sign-in", 2, 200)
        return self

    def sign_in(self):
        return self.prelogin().start()

    def load_contacts(self, peers, status="Active"):
        self.send("P2P_CONTACTS", **{f"CT{index}_{name}": value for index, peer in enumerate(peers)
                                     for name, value in (peer | {"STATUS": status}).items()})

    def expect_schedules_made(self):
        """Returns once the key schedules that the engine has set out to make are made: their threads end then.

        Call it after a line that the engine gave once the command that made them was done: a set's threads are all
        started and named before that command returns, so none can start after this looks."""
        self._await_threads(("Key schedules",), "key schedules not made")

    def expect_sound_stopped(self):
        """Returns once the sound devices that the sign-in tried are let go of again, which it does not wait for: the
        thread that stops them ends, then the watch of each stream, which closes the microphone's, and the keeper of its
        gain. Call it after the sign-in's line, as for `expect_schedules_made`, while no call or file uses the sound."""
        self._await_threads(("Sound stop", "Sound watch", "Audio gain"), "sound devices not let go of")

    def _await_threads(self, names, failure):
        """Waits for each thread of the engine that has one of `names` to end."""
        # Without such descriptors there is no wait, and a row would time that work again: it fails every time instead.
        if not threads_have_descriptors():
            raise RuntimeError("waiting for a thread to end needs Linux 6.9 or later (pidfd_open with PIDFD_THREAD)")
        tasks = f"/proc/{self.process.pid}/task"
        for thread in os.listdir(tasks):
            try:
                with open(f"{tasks}/{thread}/comm") as comm:
                    if comm.read().strip() not in names:
                        continue
                ended = thread_descriptor(int(thread))
            except (FileNotFoundError, ProcessLookupError):
                continue  # Ended already.
            try:
                assert select.select([ended], [], [], PATIENCE)[0], f"{self.name}: {failure} in {PATIENCE} s"
            finally:
                os.close(ended)

    def restart(self):
        self.send("RESTART")
        self.expect("ready")
        self.process.forget()

    def quit(self):
        """An orderly end, so that the leak checker runs."""
        self.process.close_input()
        assert self.process.wait() == 0, self.process.errors()


def befriend(*engines):
    """Makes them all active buddies who see each other online."""
    for engine in engines:
        engine.load_contacts([other.peer for other in engines if other is not engine])
    for engine, other in itertools.permutations(engines, 2):
        engine.expect("presence", other.name, "Online")


def another_client(engine, host):
    """A client of the engine's account on another host, before its sign-in."""
    other = Engine(host, engine.service)
    other.name, other.aid = engine.name, engine.aid
    return other


def hand_over(old, new):
    """Has the old client hand its calls over to the new one, which is signed in, as a sweeping does."""
    # Each client of the account learns where the other is, as the service tells a second sign-in.
    new.send("P2P_TERMINATEEXISTINGSESSION", **old.peer, SID="", NEWSID=new.aid)
    old.send("P2P_TERMINATEEXISTINGSESSION", **new.peer, SID="", NEWSID=old.aid)
    old.send("SWEEP")


ROUTES = ("private", "public", "relay", "tunnel")


def hosts_on_route(rig, route, names=("ann", "bob")):
    """Two hosts, placed so that their SBCs find `route` between them. The first one has the tunnel."""
    if route == "private":
        router = rig.nat(f"{names[0]}-{names[1]}-router")
        return [rig.host(name, behind=router) for name in names]
    hosts = []
    for name in names:
        router = rig.nat(f"{name}-router", random_ports=route in ("relay", "tunnel"))
        hosts.append(rig.host(name, behind=router))
        if route == "public":
            router.forward(hosts[-1])
    if route == "tunnel":
        hosts[0].drop("meta l4proto udp")
    return hosts
