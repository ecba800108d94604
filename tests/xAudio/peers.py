"""The audio engine on a host with a sound server of its own."""

from rig import program
from rig.sound import SoundServer

MEDIA_KEY = "0123456789abcdef"
PORT = 20000


class Peer:
    def __init__(self, rig, name, microphone="", speaker="", *volume):
        """`volume` is the microphone's, in percent; an empty one leaves the system's."""
        self.host = rig.host(name)
        self.address = self.host.address
        self.sound = SoundServer(self.host)
        self.process = self.host.start(program("audio-peer"), self.address, MEDIA_KEY, microphone, speaker, *volume)
        self.process.expect("ready 1")

    def do(self, command, call="call", **options):
        """Returns the call's channel, or the command's own result."""
        self.process.send(" ".join([command, call, *(f"{name}={value}" for name, value in options.items())]))
        return int(self.process.expect(r"done (-?\d+)")[1])

    def open(self, to, call="call", port=PORT, **options):
        assert self.do("open", call, port=port, to=to[0], toport=to[1], **options) > 0

    def quit(self):
        self.process.close_input()
        assert self.process.wait() == 0
