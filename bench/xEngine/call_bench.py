"""Setting up calls between whole engines on each route, beside SIPp's INVITE to 200 on the plain link.

Our figures include the pipes to and from the engines' processes. First audio is the callee's first sound datagram on
the caller's wire, which is sent once the callee's sound device has opened.
"""

import socket
import statistics
import time

from compare import fresh_rig, frames, report, sipp_invite_to_ok, wire
from rig.engines import ROUTES, Engine, befriend, hosts_on_route
from rig.service import Service
from rig.sound import SoundServer

CALLS = 10


def first_sound(raw, sender, sip_port):
    """The time of the first datagram larger than SIP's smallest from `sender`'s address, not from its SIP port."""
    address = socket.inet_aton(sender)
    for frame, now in frames(raw):
        ip = frame[14:]
        if frame[12:14] != b"\x08\x00" or ip[9] != socket.IPPROTO_UDP or ip[12:16] != address or len(frame) < 150:
            continue
        udp = ip[(ip[0] & 0x0F) * 4:]
        if int.from_bytes(udp[0:2], "big") != sip_port:
            return now


def measure(rig, route):
    """Median milliseconds of "PLACECALL" to the callee's offer, and on the private route of "ACCEPTCALL" to sound."""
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
    return statistics.median(offered), statistics.median(heard) if heard else None


with fresh_rig() as rig:
    reference = sipp_invite_to_ok(rig.host("caller"), rig.host("callee"), 100) / 1000
    for route in ROUTES:
        offered, heard = measure(rig, route)
        goal = "within 20 ms" if route == "private" else "beside SIPp"
        report(f"calls: PLACECALL to offer, {route} / SIPp INVITE to 200", offered, reference, "ms", goal)
        if heard is not None:
            report("calls: ACCEPTCALL to first sound / SIPp INVITE to 200", heard, reference, "ms",
                   "within 150 ms beyond opening the sound device")
