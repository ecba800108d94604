"""From INVITE to 200 between two hosts, on the caller's wire: SIPp calling our stack over plain SIP, as a provider
does; two pairs of our stacks, whose messages are enciphered between them; SIPp calling SIPp, the reference of both,
with what we do besides SIPp's answer done apart and added: our 100 and 180 sent by a bare socket, the peers'
ciphering by bare Blowfish and their 100 sent by a bare socket."""

import hashlib
import re
import statistics
import sys
import threading
import time

from compare import SippAnswering, datagram, dropped, frames, fresh_rig, invite_to_ok, report, wire
from rig.processes import program
from rig.service import blowfish
from rig.sipp import Sipp, receive, reply
from rig.sipstack import SipStack

CALLS = 300
# Turns of 20 calls, about a fifth of a second each: a load that comes and goes then falls on both sides alike, where
# three turns of 100 let one side's turn meet a busy spell and the other's a quiet one.
ROUNDS = 15
NOTICED_ROUNDS = 6  # Turns of 50 calls for the two pairs of ours.
NOTICES = 10_000
CALLEE_CALLS = 200  # The calls of a run of answer-sends' callee, as its kCalls.


def key(stack):
    """The key of a peer, as sip-stack-driver's SBC makes it from the peer's secret."""
    return hashlib.md5(f"secret of {stack.user}".encode()).hexdigest()[:16]


# The messages of a call's set-up that the peers encipher, each known by how it begins and its CSeq's method.
SET_UP = {"invite": (b"INVITE ", b"INVITE"), "trying": (b"SIP/2.0 100 ", b"INVITE"), "ok": (b"SIP/2.0 200 ", b"INVITE")}


def set_up_message(text):
    """The name in SET_UP of the message whose text this is, or None."""
    method = re.search(rb"\r\nCSeq: *\d+ (\S+)\r\n", text, re.IGNORECASE)
    return next((name for name, (start, cseq) in SET_UP.items()
                 if text.startswith(start) and method and method[1] == cseq), None)


def deciphered(samples, *stacks):
    """Reads the datagrams between sip-stack-driver's peers, each enciphered with the key of the peer it goes to, and
    keeps in `samples` the last of each message of SET_UP as it crossed the wire and as it reads."""
    ciphers = [blowfish(key(stack)) for stack in stacks]

    def read(payload):
        if not payload or len(payload) % 8:
            return b""
        for cipher in ciphers:
            decryptor = cipher.decryptor()
            text = decryptor.update(payload) + decryptor.finalize()
            if text.startswith((b"INVITE ", b"SIP/2.0 ")):
                if name := set_up_message(text):
                    samples[name] = payload, text
                return text
        return b""

    return read


def ours(caller, callee, calls, samples=None):
    median = invite_to_ok(caller.host, calls, lambda: caller.send("time-calls", callee.user, calls),
                          deciphered({} if samples is None else samples, caller, callee))
    caller.expect("ok$")
    return median


def ciphering(caller, callee, samples):
    """The peers' ciphering of one set-up by OpenSSL's Blowfish in process, in microseconds: the INVITE deciphered
    under the callee's key, the 100 and the 200 enciphered under the caller's, from the bytes that crossed the wire.
    peer-cipher fails unless it makes those same bytes."""
    assert samples.keys() == SET_UP.keys(), f"only {sorted(samples)} of the set-up seen on the wire"
    folder = caller.host.folder
    for name, (wire, text) in samples.items():
        (folder / f"{name}.wire").write_bytes(wire)
        (folder / f"{name}.text").write_bytes(text)
    output = caller.host.run(program("peer-cipher"), key(callee), key(caller), folder).stdout
    return float(re.search(r"microseconds (\S+)", output)[1])


class PlainCallee:
    """Our stack, whose dial-out server is SIPp on `caller`: SIPp calls it over plain SIP as a provider's server does,
    with SIPp's standard caller (RFC 3261), and the stack answers each call as soon as it is reported."""

    def __init__(self, rig, caller, user="callee"):
        self.caller, self.stack = caller, SipStack(rig, user)
        registrar = Sipp(caller, [receive("REGISTER"), reply(200)])
        self.stack.use_server(caller.address)
        registrar.finish()
        self.stack.do("serve")
        self.provisional = {}

    @property
    def host(self):
        return self.stack.host

    def invite_to_ok(self, calls):
        """The median microseconds from INVITE to 200 on the caller's wire. Keeps in `provisional` the last 100 and 180
        that the caller's wire showed, which SIPp's answer does not send."""
        target = f"{self.stack.host.address}:{self.stack.port}"
        answers = set()

        def read(payload):
            status = re.match(rb"SIP/2\.0 (\d{3}) ", payload)
            if status and re.search(rb"\r\nCSeq: *\d+ INVITE\r\n", payload):
                answers.add(status[1])
                if status[1] in (b"100", b"180", b"200"):
                    self.provisional[status[1]] = payload
            return payload

        median = invite_to_ok(self.caller, calls, lambda: self.caller.start(
            "sipp", "-sn", "uac", "-i", self.caller.address, "-p", 5060, "-s", self.stack.user, "-r", 100, "-l", 1,
            "-m", calls, "-nostdin", target), read)
        # What the reference adds to SIPp's answer must be all that ours sends besides the 200.
        assert answers == {b"100", b"180", b"200"}, f"our callee answered with {sorted(answers)}"
        return median

    def sent_before_ok(self):
        """The 100 and the 180 as the caller's wire last showed them, and the 200."""
        assert self.provisional.keys() == {b"100", b"180", b"200"}, f"only {sorted(self.provisional)} seen on the wire"
        return [self.provisional[b"100"], self.provisional[b"180"]], self.provisional[b"200"]


class AnswerSends:
    """What our callee sends before its 200, the same bytes sent by `answer-sends` from the callee's host, woken as ours
    is by a datagram of the caller's host, to a socket there that only receives, timed on the caller's wire by what
    they hold back a 200 sent after them: what the references add to SIPp's answer, which sends the 200 alone."""

    PORT, CALLEE_PORT = 5070, 5071

    def __init__(self, caller, callee):
        self.caller, self.callee = caller, callee

    def microseconds(self, datagrams, ok):
        """What sending `datagrams` first adds to the 200 `ok` on the caller's wire, where ours is timed: the median
        from the caller's datagram to the 200 sent after them, less the median to the 200 sent alone. Timed in process
        instead, the part of a call's first send that comes before its datagram crosses was counted too, though SIPp's
        lone 200 pays it as well, inside SIPp's own figure."""
        return self._to_ok([*datagrams, ok]) - self._to_ok([ok])

    def _to_ok(self, datagrams):
        files = []
        for number, payload in enumerate(datagrams):
            files.append(self.callee.folder / f"answer-{number}.sip")
            files[-1].write_bytes(payload)
        # The caller's half runs only for this measurement, so that its datagrams cross no other.
        calling = self.caller.start(program("answer-sends"), "caller", self.PORT, self.callee.address, self.CALLEE_PORT)
        times, sent, ran = [], None, {}
        try:
            self.caller.wait_for_port(self.PORT, "udp")
            def answer():
                try:
                    ran["output"] = self.callee.run(program("answer-sends"), "callee", self.CALLEE_PORT,
                                                    self.caller.address, self.PORT, *files).stdout
                finally:
                    ran["ended"] = time.time_ns()

            with wire(self.caller) as raw:
                callee = threading.Thread(target=answer)
                callee.start()
                # The caller's datagrams go on for ever: a callee that ended before its last call was seen, or a frame
                # that the wire could not keep, fails the row rather than leaving it waiting. A frame stamped after the
                # callee's end can carry none of its calls.
                for frame, now in frames(raw):
                    if now > ran.get("ended", now):
                        break
                    if not (udp := datagram(frame)):
                        continue
                    if udp[0] == self.caller.address and udp[2] == b"c":
                        sent = now
                    elif udp[0] == self.callee.address and udp[2] == datagrams[-1] and sent is not None:
                        times.append((now - sent) / 1000)
                        sent = None
                        if len(times) == CALLEE_CALLS:
                            break
                lost = dropped(raw)
                callee.join()
        finally:
            calling.stop()
        assert "output" in ran, "answer-sends' callee failed"
        assert len(times) == CALLEE_CALLS and not lost, \
            f"{len(times)} of answer-sends' {CALLEE_CALLS} calls seen on the caller's wire, {lost} frames lost"
        output = ran["output"]
        pair, loop = (float(re.search(rf"{word} (\S+)", output)[1]) for word in ("microseconds", "loop"))
        each = [float(figure) for figure in re.search(r"each (.+)", output)[1].split()]
        # The cross-check: on a quiet machine the first send wakes the caller's side and the second costs about a
        # datagram of a bare loop (here 22-28 and 5-7 us, against a loop of 5-7 us). The loop is timed apart, after the
        # calls, and a load slows it more than the sends, whose receiver then need not be woken from a halted
        # processor: beside 40 busy loops a lone send took 8.8 us against a loop of 19.6. Each send is held to a tenth
        # of a datagram of the loop, which a reference that timed no send, well under a microsecond, still misses.
        assert len(each) == len(datagrams) and min(each) >= loop / 10, \
            f"the sends took {pair} us (each {each}), a bare loop {loop} us a datagram"
        on_wire = statistics.median(times)
        print(f"answer-sends: {on_wire:.2f} us on the wire to the last of {len(datagrams)}, in process {pair:.2f} us",
              f"(each {' '.join(map(str, each))}), a bare loop {loop:.2f} us a datagram", file=sys.stderr, flush=True)
        return on_wire


def pair(rig, caller, callee):
    """Two stacks that know each other, serving calls."""
    caller, callee = SipStack(rig, caller), SipStack(rig, callee)
    caller.learn(callee)
    callee.learn(caller)
    caller.do("notify", callee.user, 1)
    caller.expect(f"presence {callee.user} Online")
    caller.do("serve")
    callee.do("serve")
    return caller, callee


def made_of(parts, *figures):
    """The sum of the named `figures`, each also kept in `parts` by its name, so that the row can show its medians."""
    for name, figure in figures:
        parts.setdefault(name, []).append(figure)
    return sum(figure for _, figure in figures)


def medians(parts):
    return [(name, statistics.median(figures)) for name, figures in parts.items()]


def in_turns(first, second, rounds=ROUNDS):
    """The medians of `first()` and `second()`, taken in turns over the rounds, so that both meet the same load.
    Each round begins with the other, so that neither always follows a pause."""
    figures = [(first(), second()) if turn % 2 == 0 else tuple(reversed((second(), first()))) for turn in range(rounds)]
    return [statistics.median(column) for column in zip(*figures)]


def settled(stacks, lasting, patience=60):
    """Waits until each stack holds no more transactions than `lasting[user]`, those it held before its first call,
    so that what the notices left open has run out on its protocol timers (a notice's transactions live 36 s on both
    sides) and none of them fires while the stacks are timed."""
    deadline = time.monotonic() + patience
    while any(stack.status().transactions > lasting[stack.user] for stack in stacks):
        assert time.monotonic() < deadline, f"the notices' transactions still open after {patience} s"
        time.sleep(1)


with fresh_rig() as rig:
    caller = rig.host("caller")
    plain = PlainCallee(rig, caller)
    # The reference answers on the same host as our callee, and is called from the same host.
    sipp = SippAnswering(caller, plain.host)
    sends = AnswerSends(caller, plain.host)
    # The reference is the median of each turn's sum; its parts are each the median of its own figures.
    parts = {}
    ours_plain, reference = in_turns(
        lambda: plain.invite_to_ok(CALLS // ROUNDS),
        lambda: made_of(parts, ("SIPp to SIPp", sipp.invite_to_ok(CALLS // ROUNDS)),
                        ("our 100 and 180 sent", sends.microseconds(*plain.sent_before_ok()))))
    report("INVITE to 200 on the wire, SIPp calling us / SIPp to SIPp and our 100 and 180 sent", ours_plain, reference,
           "us", "ratio <= 1.5", medians(parts))

    alice, bob = pair(rig, "alice", "bob")
    carol, dave = pair(rig, "carol", "dave")
    stacks = (alice, bob, carol, dave)
    lasting = {stack.user: stack.status().transactions for stack in stacks}

    samples = {}
    # Between peers our callee sends its 100 before the 200, enciphered, as SIPp does not.
    peer_sends = AnswerSends(alice.host, bob.host)
    parts = {}
    fresh, reference = in_turns(
        lambda: ours(alice, bob, CALLS // ROUNDS, samples),
        lambda: made_of(parts, ("SIPp to SIPp", sipp.invite_to_ok(CALLS // ROUNDS)),
                        ("the peers' Blowfish", ciphering(alice, bob, samples)),
                        ("their 100 sent", peer_sends.microseconds([samples["trying"][0]], samples["ok"][0]))))
    report("INVITE to 200 on the wire between peers / SIPp to SIPp, the peers' Blowfish and their 100 sent", fresh,
           reference, "us", "ratio <= 1.5", medians(parts))
    # Carol and Dave, who exchanged a single notice, are timed by turns with Alice and Bob after their 10,000. They
    # first place as many calls as Alice and Bob did above, and both pairs are timed once the notices have ended.
    ours(carol, dave, CALLS)
    alice.do("notify", "bob", NOTICES)
    settled(stacks, lasting)
    calls = CALLS // NOTICED_ROUNDS
    noticed, unnoticed = in_turns(lambda: ours(alice, bob, calls), lambda: ours(carol, dave, calls), NOTICED_ROUNDS)
    report("INVITE to 200 after 10,000 notices / a pair with one", noticed, unnoticed, "us", "ratio <= 1.2")
