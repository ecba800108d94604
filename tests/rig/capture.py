"""What tshark sees on a host's wire."""

import itertools

from .processes import wait_until

MARKER_PORT = 9
# Every capture of a host sees the others' markers, so those of captures that run together differ in length. They stay
# short enough for one packet, since the capture filter only lets the first fragment through.
_markers = itertools.cycle(range(1, 1400))


class Capture:
    """Captures the packets that `match`, a capture filter, lets through, and gives tshark's `fields` of each."""

    def __init__(self, host, match, *fields, options=()):
        self._host = host
        self._socket = host.socket()
        columns = [word for field in ("udp.dstport", "udp.length", *fields) for word in ("-e", field)]
        self._process = host.start("tshark", "-i", "eth0", "-l", "-n", "-T", "fields", *columns, *options,
                                   "-f", f"({match}) or udp dst port {MARKER_PORT}")
        self._catch_up()

    def _catch_up(self):
        """tshark says it captures before it does, and prints late: only a packet of our own tells where it is."""
        marker = bytes(next(_markers))
        # Without fields of its own a line holds only the port and the length, with no tab after them.
        seen = [str(MARKER_PORT), str(8 + len(marker))]

        def marked():
            assert self._process.running(), self._process.errors()
            self._socket.sendto(marker, (self._host.rig.address, MARKER_PORT))
            return any(line.split("\t")[:2] == seen for line in self._process.lines)

        wait_until(marked, "tshark", interval=0.1)

    def packets(self):
        """A tuple of texts for each packet so far."""
        self._catch_up()
        rows = [line.split("\t") for line in self._process.lines]
        return [tuple(row[2:]) for row in rows if row[0] != str(MARKER_PORT)]
