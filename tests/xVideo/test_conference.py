"""A conference between processes on hosts of their own, one of which is reached only through a relay."""

import contextlib
import threading

from rig import program, wait_until

PORT = 6000
RELAY_PORT = 4000
TILES = {(48, 141): 0, (393, 141): 1, (48, 357): 2, (393, 357): 3}
COLOURS = {"ann": 0xC02020, "bob": 0x20C020, "cat": 0x2020C0, "dan": 0xC0C020}


def whose(colour):
    def distance(name):
        return max(abs(a - b) for a, b in zip(COLOURS[name].to_bytes(3, "big"), colour.to_bytes(3, "big")))

    return next((name for name in COLOURS if distance(name) < 24), None)


class Party:
    def __init__(self, rig, name, camera=True):
        self.name = name
        self.host = rig.host(name)
        self.address = self.host.address
        self._process = self.host.start(program("video-peer"))
        if camera:
            self.do(f"camera {COLOURS[name]}")

    def do(self, line):
        """Returns who is seen at which position afterwards."""
        self._process.send(line)
        tiles = [tile.split(",") for tile in self._process.expect(f"^{line.split()[0]}(.*)")[1].split()]
        seen = {TILES[int(left), int(top)]: whose(int(colour)) for left, top, colour in tiles}
        assert len(seen) == len(tiles), "two pictures in one place"
        return seen

    def sees(self, names):
        wanted = {position: name for position, name in enumerate(names.split()) if name != "-"}
        wait_until(lambda: self.do("look") == wanted, f"{self.name} to see {names}", interval=0.1)


def start_relay(rig):
    """Passes each datagram on without its 24-byte header, in which video-peer spells out the destination."""
    host = rig.host("relay")
    relay = host.socket(port=RELAY_PORT)

    def forward():
        with contextlib.suppress(OSError):
            while datagram := relay.recv(65536):
                relay.sendto(datagram[24:], (datagram[:24].rstrip(b"\0").decode(), PORT))

    threading.Thread(target=forward, daemon=True).start()
    return host.address


def test_every_tile_shows_its_party_also_after_a_drop_and_a_newcomer(rig):
    relay = start_relay(rig)
    ann, bob, cat, dan = (Party(rig, name) for name in COLOURS)
    cat.host.drop(f"ip saddr {ann.address}")
    cat.host.drop(f"ip daddr {ann.address}")

    for guest, route in ((bob, "-"), (cat, relay)):
        guest.do(f"attend {guest.name} {ann.address} {route} ann bob cat")
        ann.do(f"host {guest.name} {guest.address} {route} ann bob cat")
    for party in (ann, bob, cat):
        party.sees("ann bob cat")

    # Bob was the first peer, whose channel also sends the host's picture.
    bob.do("drop")
    for party in (ann, cat):
        party.do("drop bob")
        party.sees("ann - cat")
    bob.sees("")

    ann.do(f"host dan {dan.address} - ann dan cat")
    cat.do(f"attend cat {ann.address} {relay} ann dan cat")
    dan.do(f"attend dan {ann.address} - ann dan cat")
    for party in (ann, cat, dan):
        party.sees("ann dan cat")


def test_a_host_without_a_camera_still_joins_the_others(rig):
    ann, bob, cat = Party(rig, "ann", camera=False), Party(rig, "bob"), Party(rig, "cat")
    for guest in (bob, cat):
        ann.do(f"host {guest.name} {guest.address} - ann bob - cat")
        guest.do(f"attend {guest.name} {ann.address} - ann bob - cat")
    for party in (ann, bob, cat):
        party.sees("- bob - cat")
