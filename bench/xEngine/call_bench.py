"""Setting up calls between whole engines on each route, beside SIPp's INVITE to 200 on the plain link.

Our figures include the pipes to and from the engines' processes. First audio is the callee's first sound datagram on
the caller's wire, which is sent once the callee's sound device has opened; beside it, opening that device alone.
"""

import statistics
import time

from compare import SippAnswering, datagram, fresh_rig, frames, report, wire
from rig import program
from rig.engines import ROUTES, Engine, befriend, hosts_on_route
from rig.service import Service
from rig.sound import SoundServer

CALLS = 10


def first_sound(raw, sender, sip_port):
    """The time of the first datagram larger than SIP's smallest from `sender`'s address, not from its SIP port."""
    for frame, now in frames(raw):
        if len(frame) >= 150 and (udp := datagram(frame)) and udp[0] == sender and udp[1] != sip_port:
            return now


def measure(rig, route):
    """Median milliseconds of "PLACECALL" to the callee's offer, and on the private route those of "ACCEPTCALL" to
    sound and of opening the callee's sound device alone."""
    service = Service(rig.host(f"{route}-service"))
    hosts = hosts_on_route(rig, route, (f"ann{ROUTES.index(route)}", f"bob{ROUTES.index(route)}"))
    for host in hosts:
        SoundServer(host)
    ann, bob = (Engine(host, service).sign_in() for host in hosts)
    befriend(ann, bob)
    offered, heard = [], []
    for number in range(CALLS):
        callid = f"{route}{number}"
        with wire(ann.host) as raw:
            start = time.perf_counter()
            ann.send("PLACECALL", sipid=bob.name, callid=callid)
            bob.expect("session", 2, callid)
            offered.append((time.perf_counter() - start) * 1000)
            if route == "private":
                accepted = time.time_ns()
                bob.send("ACCEPTCALL", callid=callid)
                heard.append((first_sound(raw, bob.host.address, int(bob.peer["PORT"])) - accepted) / 10**6)
            else:
                bob.send("ACCEPTCALL", callid=callid)
            ann.expect("session", 1, callid)
        ann.send("ENDCALL", callid=callid)
        bob.expect("session", 0, callid)
        ann.expect("session", 0, callid)
    ann.quit()
    bob.quit()
    if not heard:
        return statistics.median(offered), None
    opening = [float(bob.host.run(program("bare-sound-open")).stdout) for _ in heard]
    return statistics.median(offered), (statistics.median(heard), statistics.median(opening))


with fresh_rig() as rig:
    reference = SippAnswering(rig.host("caller"), rig.host("callee")).invite_to_ok(100) / 1000
    for route in ROUTES:
        offered, sound = measure(rig, route)
        # The relay and the tunnel carry each message through the service, once more over TCP for the tunnel.
        goal = "ours <= reference + 20 ms" if route in ("private", "public") else "ours <= reference + 40 ms"
        report(f"calls: PLACECALL to offer, {route} / SIPp INVITE to 200", offered, reference, "ms", goal)
        if sound:
            report("calls: ACCEPTCALL to first sound / opening the sound device", *sound, "ms", "ours <= reference + 150 ms")
