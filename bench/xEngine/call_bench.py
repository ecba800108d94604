"""Setting up calls between whole engines on each route, beside SIPp's INVITE to 200 on the plain link.

Our figures include the pipes to and from the engines' processes. First audio is the callee's first sound datagram on
the caller's wire, which is sent in the first period of the callee's microphone; beside it, by turns with the calls,
opening the streams that the call opens alone, until that period.
"""

import re
import statistics
import time

from compare import SippAnswering, datagram, fresh_rig, frames, report, wire
from rig import program
from rig.engines import ROUTES, Engine, befriend, hosts_on_route
from rig.processes import wait_until
from rig.service import Service
from rig.sound import SoundServer

CALLS = 10
# The form of the speaker's stream that a call opens beside the microphone's own, which the reference opens too:
# "duplex", which also captures, or "playback". The first call is checked against it by its streams on the server.
SPEAKER_STREAM = "duplex"
# The steps of bare-sound-open's line, by the names that the row gives them.
OPENING_STEPS = {"delivery": "the line's delivery", "list": "listing the devices",
                 "speaker": "opening the speaker's stream", "microphone": "opening the microphone's",
                 "start-speaker": "starting the speaker's", "start-microphone": "starting the microphone's",
                 "first-period": "waiting for the microphone's first period"}


class SoundOpening:
    """`bare-sound-open` on the callee's host, which stays as the callee's engine does: each turn opens and starts what
    a call opens and ends it again. Its first opening, untimed, stands for the sign-in's trial of the devices, which the
    engine has made before its first call."""

    def __init__(self, host):
        self.process = host.start(program("bare-sound-open"), SPEAKER_STREAM)
        self.process.expect("^ready$")
        self.steps = {step: [] for step in OPENING_STEPS}
        self.open()
        self.steps = {step: [] for step in OPENING_STEPS}

    def open(self):
        """Milliseconds from the line's writing to the microphone's first period, as a call is timed from its command;
        keeps each step's."""
        written = time.monotonic_ns()
        self.process.send("open")
        line = self.process.expect(r"^opened (\d+) (\d+) (.*) restarts \d+$")
        self.process.expect("^closed$")
        read, first = int(line[1]), int(line[2])
        steps = {"delivery": (read - written) / 10**6} | {step: float(figure)
                                                          for step, figure in re.findall(r"(\S+) (\S+)", line[3])}
        for step, figures in self.steps.items():
            figures.append(steps[step])
        return (first - written) / 10**6

    def parts(self):
        """The medians of its steps, each over the turns: they need not add up to the median of the whole."""
        return [(OPENING_STEPS[step], statistics.median(figures)) for step, figures in self.steps.items()]


def capture_streams(host):
    """The capture streams of the host's programs, leaving out those of the server's own modules, which have no
    client."""
    outputs = host.run("pactl", "list", "short", "source-outputs").stdout.splitlines()
    return sum(line.split("\t")[2] != "-" for line in outputs)


def check_call_streams(host):
    """The call's streams are those that the reference opens: with a duplex speaker's stream two capture, else one."""
    wanted = 2 if SPEAKER_STREAM == "duplex" else 1
    wait_until(lambda: capture_streams(host) == wanted,
               f"the call's {wanted} capture streams, which SPEAKER_STREAM says the reference opens", timeout=5)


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
    offered, heard, opened, opening = [], [], [], None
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
                if number == 0:
                    check_call_streams(bob.host)
            else:
                bob.send("ACCEPTCALL", callid=callid)
            ann.expect("session", 1, callid)
        ann.send("ENDCALL", callid=callid)
        bob.expect("session", 0, callid)
        ann.expect("session", 0, callid)
        if route == "private":
            # The call's devices are let go of on threads of their own, which the opening must not meet.
            bob.expect_sound_stopped()
            opening = opening or SoundOpening(bob.host)
            opened.append(opening.open())
    ann.quit()
    bob.quit()
    if not heard:
        return statistics.median(offered), None
    return statistics.median(offered), (statistics.median(heard), statistics.median(opened), opening.parts())


with fresh_rig() as rig:
    reference = SippAnswering(rig.host("caller"), rig.host("callee")).invite_to_ok(100) / 1000
    for route in ROUTES:
        offered, sound = measure(rig, route)
        # The relay and the tunnel carry each message through the service, once more over TCP for the tunnel.
        goal = "ours <= reference + 20 ms" if route in ("private", "public") else "ours <= reference + 40 ms"
        report(f"calls: PLACECALL to offer, {route} / SIPp INVITE to 200", offered, reference, "ms", goal)
        if sound:
            heard, opened, parts = sound
            report("calls: ACCEPTCALL to first sound / opening the sound device", heard, opened, "ms",
                   "ours <= reference + 150 ms", parts)
