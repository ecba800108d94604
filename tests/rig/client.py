"""The whole client on a host, with a script in place of its screens (docs/screens.md)."""

import base64
from xml.etree import ElementTree
from xml.sax.saxutils import escape

from .processes import PATIENCE, program


def b64(text):
    return base64.b64encode(text.encode()).decode()


def command_xml(command, **data):
    """True and False become "true" and "false"."""
    texts = {key: str(value).lower() if isinstance(value, bool) else str(value) for key, value in data.items()}
    entries = "".join(f"<{key}>{escape(text)}</{key}>" for key, text in texts.items())
    return f"<flex2Xelvar><command>{command}</command><data>{entries}</data></flex2Xelvar>"


class Event:
    """`event["callid"]` is the text of that element of the data, and `event["progress/text"]` of one further down."""

    def __init__(self, window, xml):
        self.window = window
        self.root = ElementTree.fromstring(xml)
        self.name = self.root.findtext("command")
        self.data = self.root.find("data")

    def __getitem__(self, path):
        assert (text := self.data.findtext(path)) is not None, f"{self} has no {path}"
        return text

    def all(self, path):
        return [element.text or "" for element in self.data.findall(path)]

    def __repr__(self):
        return f"{self.window}: {ElementTree.tostring(self.root, encoding='unicode')}"

    @classmethod
    def of(cls, line):
        """None for a line that is no event. A malformed event fails the test."""
        window, _, text = line.partition("\t")
        return cls(window, text) if text.startswith("<") else None


class Client:
    """ilumerio-driver --script on `host`, for `service`. `options` go on its command line.

    A window's name may end in "*" wherever one is waited for.
    """

    def __init__(self, host, service, *options, env=None):
        self.host = host
        self.service = service
        self.folder = host.folder / "Documents" / "iLumerio"
        self.id = f"{host.name}_example.org"
        self.aid = f"key-of-{host.name}"
        self.addresses = {}
        service.enrol(host)
        self.start(*options, env=env)

    def start(self, *options, env=None):
        """Also after `stop`, with the same folders."""
        self.process = self.host.start(program("ilumerio-driver"), "--script", *options, env=env)
        self.expect("MAIN", "CHANGESKIN")

    def stop(self):
        assert self.process.stop(PATIENCE) == 0, self.process.errors()

    # What a screen does.

    def send(self, window, command, /, **data):
        self.send_xml(window, command, command_xml(command, **data))

    def send_xml(self, window, command, xml):
        self.process.send("\t".join((window, command, xml.replace("\n", "&#10;"))))

    def expect(self, window, name, /, timeout=PATIENCE, **data):
        """Takes the first event of that name, not taken before, whose data has these values."""

        def wanted(line):
            event = _matches(line.partition("\t")[0], window) and Event.of(line)
            fits = event and event.name == name and all(event.data.findtext(key) == data[key] for key in data)
            return fits and event

        key = ("event", window, name, repr(sorted(data.items())))
        return self.process.take(wanted, f"{name} {data or ''} for {window}", timeout, key)

    def events(self, window):
        """All that the window has been sent so far, taken or not."""
        return [event for line in list(self.process.lines) if (event := Event.of(line)) and _matches(event.window, window)]

    def forget(self):
        self.process.forget()

    # What the user does with a window, and what there is to see.

    def expect_opened(self, window):
        """Returns the window's name."""
        return self._expect_line("OPENED", window)

    def expect_closed(self, window):
        return self._expect_line("CLOSED", window)

    def close(self, window):
        self.process.send(f"CLOSE\t{window}")

    def choose(self, *paths):
        """Answers the open file dialog, or else the next one. Without a path it cancels."""
        self.process.send("\t".join(("DIALOG", *map(str, paths))))

    def expect_dialog(self, title="*"):
        return self._expect_line("DIALOG", title)

    def advance(self, seconds):
        """Moves the clock of the protocol timers."""
        self.process.send(f"CLOCK\t{round(seconds * 1000)}")
        self._expect_line("CLOCK", "*")

    def _expect_line(self, word, name):
        def wanted(line):
            first, _, rest = line.partition("\t")
            return first == word and _matches(rest, name) and rest

        return self.process.take(wanted, f"{word} {name}", key=("line", word, name))

    # The steps of the main screen, without the web service.

    def prelogin(self, password="secret", auto_login=False):
        self.send("MAIN", "P2P_PRELOGIN", loginid=self.id, pwd=password, Reflector=self.service.address,
                  TunnelIP=self.service.address, TunnelPort=self.service.tunnel_port, AutoLogin=auto_login)
        response = self.expect("MAIN", "P2P_PRELOGIN_RESPONSE")
        self.addresses = {key.upper(): response[key] for key in ("ip", "port", "natip", "natport", "nattype")}

    def sign_in(self, **options):
        self.prelogin(**options)
        self.send("MAIN", "P2PSTART", AID=self.aid, Desktop=True)
        self.expect("MAIN", "REGISTERRESPONSE", code="200")
        return self

    def contact(self, prefix=""):
        """What others pass about this client: SIPID, AID, IP and so on."""
        return {prefix + key: value for key, value in {"SIPID": self.id, "AID": self.aid, **self.addresses}.items()}


def befriend(*clients):
    """Makes signed-in clients each other's contacts, and waits until all see all online."""
    for client in clients:
        contacts = {}
        for index, other in enumerate(other for other in clients if other is not client):
            contacts |= other.contact(f"CT{index}_") | {f"CT{index}_STATUS": "Active"}
        client.send("MAIN", "P2P_CONTACTS", **contacts)
    for client in clients:
        for other in clients:
            if other is not client:
                client.expect("MAIN", "PRESENCE", sipid=other.id, State="Online")


def _matches(name, pattern):
    return name.startswith(pattern[:-1]) if pattern.endswith("*") else name == pattern
