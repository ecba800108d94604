"""Video, a file and a desktop share between whole engines on each route: behind real NATs, the relay and the tunnel.

Ann, who has the tunnel, sends the file and views the share: her end of the reliable connection waits for Bob's in the
one, and calls his in the other.
"""

import hashlib
import os

import numpy as np
import pytest

from rig import wait_until
from rig.capture import Capture
from rig.display import Display, as_shared, psnr
from rig.engines import ROUTES, Engine, befriend, hosts_on_route
from rig.service import Service
from rig.sound import SoundServer

CAMERAS = {"ann": 0xC02828, "bob": 0x28B43C}
OWN, PEER = 1, 2  # The engine peer's video windows.
SCREEN = 480, 360


def tunnel_data(segments, client):
    """The bytes that each channel carried in data frames, both ways, and the first channel that the server granted,
    the one for SIP. `segments` are (stream, source, sequence, payload) of TCP since the connections' start."""
    ways, carried, granted = {}, {}, []
    for stream, source, sequence, payload in segments:
        way = ways.setdefault((stream, source), {"next": 1, "bytes": b""})
        if int(sequence) < way["next"]:
            continue  # Sent again.
        assert int(sequence) == way["next"], "the capture missed a segment"
        data = bytes.fromhex(payload.replace(":", ""))
        way["next"] += len(data)
        way["bytes"] += data
        while data := way["bytes"]:
            kind, channel = data[0], int.from_bytes(data[1:3], "big")
            if kind in (1, 5):  # Data, or a destination by name: a length before the bytes.
                start = 5 if kind == 1 else 7
                size = start + int.from_bytes(data[start - 2:start], "big")
            else:
                size = {2: 1, 3: 1, 4: 3, 6: 9, 7: 3}[kind]
            if len(data) < size:
                break
            if kind == 1:
                carried[channel] = carried.get(channel, 0) + size - 5
            elif kind == 4 and source != client:
                granted.append(channel)
            way["bytes"] = data[size:]
    return carried, granted[0] if granted else None


class Route:
    """Ann and Bob, signed in on hosts between which their SBCs find `route`, and what Ann's wire carries.

    With `cameras` each has a sound server and a camera of the colour in CAMERAS; with `desktop` Bob has a display.
    """

    def __init__(self, rig, route, cameras=False, desktop=False):
        self.route = route
        self.service = Service(rig.host("service"))
        hosts = hosts_on_route(rig, route)
        self.display = Display(hosts[1], "x".join(map(str, SCREEN))) if desktop else None
        if desktop:
            self.display.paint_wallpaper()
        for host in hosts if cameras else ():
            SoundServer(host)
        # From its start, so that its frames can be told apart.
        self.tunnel = Capture(hosts[0], f"tcp and host {hosts[0].address} and port {self.service.tunnel_port}",
                              "tcp.stream", "ip.src", "tcp.seq", "tcp.payload")
        self.ann, self.bob = (Engine(host, self.service, *([f"--camera-colour={CAMERAS[host.name]:06X}"] * cameras))
                              .sign_in() for host in hosts)
        befriend(self.ann, self.bob)
        ann = self.ann.host.address
        # Media, both ways, in datagrams larger than the reflector's and on other ports than SIP's. On the tunnel no
        # UDP gets out at all.
        self.media = Capture(self.ann.host, f"udp and host {ann} and not port {self.ann.peer['PORT']} and greater 150",
                             "ip.src", "ip.dst", "udp.port")
        self._before = {}

    def _tunnelled(self):
        """What each media channel of the tunnel has carried."""
        carried, sip = tunnel_data(self.tunnel.packets(), self.ann.host.address)
        carried.pop(sip, None)
        return carried

    def mark(self):
        """Once the session is set up: what the tunnel's media channels carry from now on is this session's."""
        self._before = self._tunnelled()

    def open_paths(self, callid):
        """As the windows do once they show the session."""
        for engine in (self.ann, self.bob):
            engine.process.expect(f"^helper\t0\t{callid}$")
        self.mark()
        for engine in (self.ann, self.bob):
            engine.send("MEDIAASSIST", callid=callid)

    def assert_carried(self, streams, least):
        """So far the media went in `streams` streams between Ann and the route's far end: on UDP, or through the
        tunnel in channels that carried at least `least` bytes since `mark`."""
        ann = self.ann.host.address
        packets = self.media.packets()
        ends = {source if destination == ann else destination for source, destination, _ in packets}
        ports = {ports.split(",")[0 if source == ann else 1] for source, _, ports in packets}
        channels = {channel: size - self._before.get(channel, 0) for channel, size in self._tunnelled().items()}
        channels = {channel: size for channel, size in channels.items() if size}
        if self.route == "tunnel":
            assert (packets, len(channels)) == ([], streams) and sum(channels.values()) >= least, channels
        else:
            wanted = {"private": self.bob.host.address, "public": self.bob.host.public_address,
                      "relay": self.service.address}
            assert (ends, len(ports), channels) == ({wanted[self.route]}, streams, {})

    def quit(self):
        self.ann.quit()
        self.bob.quit()


def near(colour, other):
    return all(abs((colour >> shift & 0xFF) - (other >> shift & 0xFF)) < 24 for shift in (0, 8, 16))


def wait_to_see(engine, window, colour):
    """Until pictures of about that colour keep coming into the window."""

    def look():
        engine.send("LOOK", window=window)
        pictures, shown = engine.expect("look", window).split("\t")
        return int(pictures), near(int(shown, 16), colour)

    what = f"{colour:06X} in window {window} of {engine.name}"
    first = wait_until(lambda: (shown := look())[1] and shown[0], what, interval=0.2)
    wait_until(lambda: (shown := look())[1] and shown[0] > first + 10, f"more pictures of {what}", interval=0.2)


@pytest.mark.parametrize("route", ROUTES)
def test_each_side_sees_the_others_camera_on_each_route(rig, route):
    way = Route(rig, route, cameras=True)
    ann, bob = way.ann, way.bob
    ann.send("VIDEOCALL", sipid="bob", callid="call")
    bob.expect("session", 6, "call")
    bob.send("ACCEPTVIDEO", callid="call")
    way.open_paths("call")

    for engine, other in ((ann, bob), (bob, ann)):
        wait_to_see(engine, OWN, CAMERAS[engine.name])
        wait_to_see(engine, PEER, CAMERAS[other.name])
    way.assert_carried(streams=2, least=10_000)  # Sound and pictures.
    ann.send("ENDCALL", callid="call")
    for engine in (ann, bob):
        engine.expect("session", 0, "call")
    way.quit()


@pytest.mark.parametrize("route", ROUTES)
def test_a_file_arrives_whole_on_each_route(rig, route):
    way = Route(rig, route)
    ann, bob = way.ann, way.bob
    sent = ann.host.folder / "notes.bin"
    sent.write_bytes(os.urandom(1_000_000))

    ann.send("SENDFILE", sipid="bob", callid="file", path=sent)
    bob.expect("session", 7, "file", "ann")
    way.mark()
    bob.send("ACCEPTFILE", callid="file")
    for engine in (ann, bob):
        engine.expect("session", 8, "file")
        engine.expect("session", 9, "file")
    [received] = [path for path in bob.host.folder.rglob(sent.name) if path.is_file()]
    assert hashlib.sha256(received.read_bytes()).digest() == hashlib.sha256(sent.read_bytes()).digest()
    way.assert_carried(streams=1, least=1_000_000)
    way.quit()


def show_a_terminal(display):
    display.start("xterm", "-T", "terminal", "-geometry", "40x10+30+40", "-e", "sh", "-c", "ls -l /; exec cat")
    display.wait_for_window("^terminal$")
    display.xdotool("mousemove", SCREEN[0] - 1, SCREEN[1] - 1)


def views(viewer, display):
    """Whether the viewer shows the display as it is, but for JPEG's errors and for the pointer in the corner."""
    path = viewer.host.folder / "viewed"
    screen = as_shared(np.asarray(display.screenshot()))
    viewer.send("VIEW", path=path)
    if viewer.expect("view") != "\t".join(map(str, SCREEN)):
        return False
    picture = np.fromfile(path, np.uint8).reshape(SCREEN[1], SCREEN[0], 4)[..., 2::-1]
    pointer = np.zeros(SCREEN[::-1], bool)
    pointer[-32:, -32:] = True
    return psnr(picture[~pointer], screen[~pointer]) > 35


@pytest.mark.parametrize("route", ROUTES)
def test_the_viewer_gets_the_shared_desktop_on_each_route(rig, route):
    way = Route(rig, route, desktop=True)
    ann, bob, display = way.ann, way.bob, way.display
    show_a_terminal(display)

    ann.send("VIEWDESKTOP", sipid="bob", callid="share")
    bob.expect("session", 7, "share", "ann")
    bob.send("ACCEPTDESKTOP", callid="share")
    way.open_paths("share")

    wait_until(lambda: views(ann, display), "Bob's screen at Ann's", interval=0.3)
    way.assert_carried(streams=1, least=4_000)
    ann.send("ENDCALL", callid="share")
    for engine in (ann, bob):
        engine.expect("session", 9, "share")
    way.quit()


def test_a_viewed_desktop_handed_over_to_another_client_of_the_account_is_viewed_there(rig):
    service = Service(rig.host("service"))
    hosts = [rig.host(name) for name in ("ann", "bob", "laptop")]
    display = Display(hosts[1], "x".join(map(str, SCREEN)))
    display.paint_wallpaper()
    show_a_terminal(display)
    ann, bob = (Engine(host, service).sign_in() for host in hosts[:2])
    befriend(ann, bob)
    ann.send("VIEWDESKTOP", sipid="bob", callid="share")
    bob.expect("session", 7, "share", "ann")
    bob.send("ACCEPTDESKTOP", callid="share")
    for engine in (ann, bob):
        engine.process.expect("^helper\t0\tshare$")
        engine.send("MEDIAASSIST", callid="share")
    wait_until(lambda: views(ann, display), "Bob's screen at Ann's", interval=0.3)

    laptop = Engine(hosts[2], service)
    laptop.name, laptop.aid = "ann", ann.aid
    laptop.sign_in().load_contacts([bob.peer])
    laptop.expect("presence", "bob", "Online")
    # Each client of the account learns where the other is, as the service tells a second sign-in.
    laptop.send("P2P_TERMINATEEXISTINGSESSION", **ann.peer, SID="", NEWSID=laptop.aid)
    ann.send("P2P_TERMINATEEXISTINGSESSION", **laptop.peer, SID="", NEWSID=ann.aid)
    ann.send("SWEEP")
    laptop.expect("call-state", 3, "share", "bob")
    ann.expect("sign-in", 4)
    # As the share window does when it is told that the share was handed over.
    laptop.send("HANDOFFDESKTOP", callid="share")
    laptop.process.expect("^helper\t0\tshare$")
    laptop.send("MEDIAASSIST", callid="share")
    wait_until(lambda: views(laptop, display), "Bob's screen at the laptop", interval=0.3)
    laptop.send("ENDCALL", callid="share")
    for engine in (laptop, bob):
        engine.expect("session", 9, "share")
    for engine in (ann, bob, laptop):
        engine.quit()
