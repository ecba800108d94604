"""One of our SIP stacks on a host, run by sip-stack-driver."""

import collections
import re
import time

from .processes import program, wait_until

UDP, TCP, TLS = range(3)
Status = collections.namedtuple("Status", "seconds transactions timers")


class SipStack:
    def __init__(self, rig, user):
        self.user = user
        self.host = rig.host(user)
        self.process = self.host.start(program("sip-stack-driver"), user, self.host.address)
        self.port = int(self.expect(r"ready (\d+)")[1])

    def do(self, *words):
        self.send(*words)
        self.expect("ok$")

    def send(self, *words):
        """A command whose "ok" the caller waits for later."""
        self.process.send("\t".join(map(str, words)))

    def expect(self, pattern):
        return self.process.expect("^" + pattern)

    def reported(self, pattern):
        """Every line so far that begins like the pattern."""
        return [line for line in self.process.lines if re.match(pattern, line)]

    def status(self):
        self.do("status")
        now, transactions, timers = map(int, self.expect(r"status (\d+) (\d+) (\d+)").groups())
        return Status(now / 1000, transactions, timers)

    def learn(self, other):
        self.do("peer", other.user, other.host.address, other.port)

    def use_server(self, address, domain="sip.test", password="", port=5060, transport=UDP, expiry=3600,
                   presence=False, certificate="", as_main_account=False, kind=""):
        """`kind` is the server's, as the account names it: "VCS", "IMS", "OCS" or none."""
        self.do("connect" if as_main_account else "dialout", address, port, transport, domain, self.user, password,
                expiry, presence, certificate, kind)

    def advance(self, seconds):
        self.do("advance", round(seconds * 1000))

    def hurry_until(self, condition, others=(), step=0.25):
        """Lets time pass quickly, for `others` too, until `condition()` holds. Returns how many seconds that took."""
        start = self.status().seconds

        def tick():
            time.sleep(0.01)
            if done := condition():
                return done
            for stack in (self, *others):
                stack.advance(step)

        wait_until(tick, interval=0)
        return self.status().seconds - start
