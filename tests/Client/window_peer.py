"""The program window-peer, with Echo.qml as every screen unless it is given others."""

import json
import re
import shutil
from pathlib import Path

from rig import ROOT, program
from rig.client import Event

KINDS = dict(re.findall(r'\{"([A-Z.]+)", "[^"]*", "(\w+)", \{', (ROOT / "src/Client/windows/WindowKindTable.cpp").read_text()))


def echo_screens(host):
    folder = host.folder / "screens"
    folder.mkdir(exist_ok=True)
    for screen in KINDS.values():
        shutil.copy(Path(__file__).with_name("Echo.qml"), folder / f"{screen}.qml")
    return folder


class WindowPeer:
    def __init__(self, host, url="https://service.example/", certificate="", env=None, screens=None):
        self.screens = screens or echo_screens(host)
        offscreen = {} if "DISPLAY" in host.env else {"QT_QPA_PLATFORM": "offscreen"}
        self.process = host.start(program("window-peer"), self.screens, url, certificate, env=offscreen | (env or {}))

    def do(self, *fields):
        self.process.send("\t".join(map(str, fields)))
        self.process.expect(f"^DONE\t{fields[0]}$")

    def lines(self, word):
        return [line.split("\t")[1:] for line in self.process.lines if line.split("\t")[0] == word]

    def send(self, window, name, data=""):
        self.do("SEND", window, f"<xelvar2Flex><command>{name}</command><data>{data}</data></xelvar2Flex>")

    def command(self, name, containing=""):
        return Event("", self.process.expect(f"^COMMAND\t{name}\t(.*{containing}.*)")[1])

    def got(self, window, event):
        """The data that the screen was handed with that event."""
        return json.loads(self.command("GOT", f"<window>{window}</window><event>{event}</event>")["json"])

    def screen(self, name):
        """What the screen shows, as the driver's LOOK describes it: its `items` with their `name` and `text`."""
        self.do("LOOK")
        return next((screen for screen in json.loads(self.lines("SCREENS")[-1][0]) if screen["name"] == name), None)

    def open(self, window):
        self.do("OPEN", window)
        self.got(window, "CHANGESKIN")

    def finish(self):
        """Everything is taken down in order, without a warning from Qt."""
        self.process.close_input()
        assert self.process.wait() == 0
        assert not re.search(r"\.qml|QObject|QThread|QQml", self.process.errors()), self.process.errors()
