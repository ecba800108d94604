import collections
import hashlib
import random
import struct

import pytest
from PIL import Image

from rig import wait_until
from rig.activity import ALBUM, AUDIO, FILE, PORT, VIDEO, codes, hurry_until, start_activity
from rig.capture import Capture
from rig.films import describe
from rig.proxy import ImpairingProxy
from rig.service import Service, blowfish

KEY = "0123456789abcdef"
RELAY_HEADER = bytes(range(24))
DATA, CONNECT, CONNECT_ACK, CLOSE, PROBE = range(5)


@pytest.fixture
def hosts(rig):
    return rig.host("sender"), rig.host("receiver")


def make_file(host, size):
    content = random.Random(size).randbytes(size)
    (host.folder / "source").write_bytes(content)
    return content


class ScriptedPeer:
    """The other end of a keyed connection, written from the protocol's description alone."""

    def __init__(self, host, other, relayed=False):
        self.host, self.udp, self.other = host, host.socket(port=PORT), (other.address, PORT)
        # As the relay would, it takes the routing header off what the other end sends.
        self.prefix = RELAY_HEADER if relayed else b""

    def send(self, kind, acknowledged=0, free=65535, position=0, payload=b""):
        padding = -len(payload) % 8
        plain = struct.pack("!4I", position, acknowledged, 0, free << 8 | padding << 4 | kind) + payload + bytes(padding)
        self.udp.sendto(blowfish(KEY).encryptor().update(plain), self.other)

    def next(self):
        """(kind, position, acknowledged, payload) of the next packet."""
        datagram = self.udp.recv(2000)
        assert datagram.startswith(self.prefix)
        plain = blowfish(KEY).decryptor().update(datagram[len(self.prefix):])
        position, acknowledged, _, flags = struct.unpack_from("!4I", plain)
        return flags & 15, position, acknowledged, plain[16:len(plain) - (flags >> 4 & 15)]

    def receive(self, kind):
        """(position, payload) of the next packet of that kind."""
        while True:
            packet_kind, position, _, payload = self.next()
            if packet_kind == kind:
                return position, payload

    def connect(self, free=65535):
        self.receive(PROBE)
        self.send(CONNECT, free=free)
        self.receive(CONNECT_ACK)

    def accept(self):
        self.receive(CONNECT)
        self.send(CONNECT_ACK)

    def cut(self):
        """Vanishes, without a word and without the kernel's."""
        self.host.drop()

    def read(self, size, stream=b"", free=lambda received: 65535):
        while len(stream) < size:
            position, payload = self.receive(DATA)
            stream += payload if position == len(stream) else b""
            self.send(DATA, len(stream), free(len(stream)))
        return stream


@pytest.mark.parametrize("route", ["plain", "keyed", "relayed"])
def test_a_file_crosses_a_bad_path_whole(rig, hosts, route):
    sender, receiver = hosts
    content = make_file(sender, 10 << 20)
    folder = receiver.folder / "a.b"
    folder.mkdir()
    (folder / "notes").write_text("taken")
    there, back, headers = (sender.address, PORT), (receiver.address, PORT), (b"", b"")
    if route == "relayed":
        service = Service(rig.host("service"))
        headers = service.relay_header(back), service.relay_header(there)
        there = back = service.relay
    proxy = ImpairingProxy(rig.host("path"), there, loss=0.002, duplicate=0.02, reorder=0.002, port=PORT)
    if route == "relayed":
        headers = service.relay_header(proxy.outer_address), headers[1]
    else:
        back = proxy.outer_address

    key = "" if route == "plain" else KEY
    sending = start_activity(sender, "send", FILE, back, "source", key=key, relay_header=headers[0])
    receiving = start_activity(receiver, "receive", FILE, proxy.address, folder / "notes", key=key, relay_header=headers[1])
    receiving.expect(f"^18 {len(content)} call", timeout=150)
    assert (folder / "notes(1)").read_bytes() == content and (folder / "notes").read_text() == "taken"
    sending.expect(f"^15 {len(content)} call")
    assert (codes(sending), codes(receiving)) == ([13, 15], [16, 18])


def openssl_decipher(host, datagram):
    """What openssl makes of one enciphered datagram: Blowfish-CBC from a zero chain, with the key's characters."""
    return host.run("openssl", "enc", "-d", "-bf-cbc", "-nopad", "-K", KEY.encode().hex(), "-iv", bytes(8).hex(),
                    "-provider", "legacy", "-provider", "default", input=datagram, text=False).stdout


def rebuild_file(plain_datagrams):
    """The file that the sender's deciphered datagrams carry, put together from the protocol's description alone."""
    segments = {}
    for plain in plain_datagrams:
        position, _, _, flags = struct.unpack_from("!4I", plain)
        padding = flags >> 4 & 15
        if flags & 15 == DATA and len(plain) > 16 + padding:
            segments[position] = plain[16:len(plain) - padding]
    stream = b""
    while len(stream) in segments:
        stream += segments[len(stream)]
    size = struct.unpack_from("!I", stream)[0]
    assert len(stream) == 528 + size
    return stream[528:]


def test_openssl_deciphers_what_a_keyed_transfer_sends(hosts):
    sender, receiver = hosts
    content = make_file(sender, 300_001)
    capture = Capture(receiver, f"udp and src host {sender.address} and src port {PORT}", "udp.payload")
    start_activity(sender, "send", FILE, (receiver.address, PORT), "source", key=KEY)
    start_activity(receiver, "receive", FILE, (sender.address, PORT), "target", key=KEY).expect("^18 ")

    plain_datagrams = []
    for (payload,) in capture.packets():
        datagram = bytes.fromhex(payload)  # Without relay or RTP-like header, enciphered whole.
        assert content[100_000:100_016] not in datagram
        plain_datagrams.append(openssl_decipher(receiver, datagram))
    rebuilt = rebuild_file(plain_datagrams)
    assert hashlib.sha256(rebuilt).hexdigest() == hashlib.sha256(content).hexdigest()


def test_the_sender_is_done_only_on_completion_and_resumes_at_a_probe(hosts):
    sender, receiver = hosts
    content = make_file(sender, 20_000)
    peer = ScriptedPeer(receiver, sender)
    sending = start_activity(sender, "send", FILE, (receiver.address, PORT), "source", key=KEY)
    peer.connect(free=5000)
    stream = peer.read(5000, free=lambda received: 5000 - received)
    assert len(stream) == 5000
    peer.send(PROBE, 5000)  # The only word that the window has opened again.
    stream = peer.read(528 + len(content), stream)
    assert stream == struct.pack("!I", len(content)) + bytes(524) + content

    sending.expect(f"^19 {len(content)}")
    assert codes(sending) == [13]
    peer.send(DATA, len(stream), payload=struct.pack("!IHH", 0, 1, 0))
    sending.expect("^15 ")


COMPLETION = struct.pack("!IHH", 0, 1, 0)


@pytest.mark.parametrize("word, done", [
    (COMPLETION, True),
    (struct.pack("!IHH", 0, 2, 0), False),  # Some other message.
    (COMPLETION[:6], False),  # Cut short by the end.
    (b"", False),
])
def test_a_sender_stopped_before_it_has_read_the_receivers_word_is_done_only_on_the_whole_word(hosts, word, done):
    """As when the receiver's end of the session comes first, which follows that word at once."""
    sender, receiver = hosts
    content = make_file(sender, 20_000)
    peer = ScriptedPeer(receiver, sender)
    sending = start_activity(sender, "send", FILE, (receiver.address, PORT), "source", key=KEY)
    peer.connect()
    whole = 528 + len(content)
    # A receiver that says something leaves the last byte unacknowledged, so that the sender still waits for that
    # when the word comes, as a sender that the machine has not run yet would.
    acknowledged = whole - 1 if word else whole
    stream = b""
    while len(stream) < whole:
        position, payload = peer.receive(DATA)
        stream += payload if position == len(stream) else b""
        peer.send(DATA, min(len(stream), acknowledged))
    assert stream[528:] == content
    if word:
        peer.send(DATA, acknowledged, payload=word)
        while peer.next()[2] != len(word):
            pass  # Until the sender holds it.

    assert codes(sending) == [13]
    sending.send("stop")
    sending.expect(f"^stopped {int(done)}$")


def test_gaps_are_repaired_each_by_one_segment_sent_again(hosts):
    sender, receiver = hosts
    content = make_file(sender, 200_000)
    peer = ScriptedPeer(receiver, sender)
    sending = start_activity(sender, "send", FILE, (receiver.address, PORT), "source", key=KEY)
    peer.connect()
    # Two segments of one window lost once each: the stream arrives whole, and each of them is sent exactly once more.
    segments, held, stream, lost = collections.Counter(), {}, b"", []
    while len(stream) < 528 + len(content):
        position, payload = peer.receive(DATA)
        if not payload:
            continue  # What the sender says at a probe tick.
        segments[position] += 1
        if len(segments) in (8, 11) and segments[position] == 1:
            lost.append(position)
        else:
            held[position] = payload
            while len(stream) in held:
                stream += held.pop(len(stream))
        peer.send(DATA, len(stream))
    assert stream == struct.pack("!I", len(content)) + bytes(524) + content
    # Later segments may come twice when a slow sender's timers find their acknowledgements late.
    assert [segments[position] for position in lost] == [2, 2]
    peer.send(DATA, len(stream), payload=struct.pack("!IHH", 0, 1, 0))
    sending.expect("^15 ")


def test_a_peer_that_vanishes_fails_the_sender(hosts):
    sender, receiver = hosts
    make_file(sender, 1 << 20)
    peer = ScriptedPeer(receiver, sender)
    sending = start_activity(sender, "send", FILE, (receiver.address, PORT), "source", key=KEY)
    peer.connect()
    peer.read(10_000)
    hurry_until(sending, 14)
    assert codes(sending) == [13, 14]


def test_a_receiver_killed_midway_fails_the_sender(hosts):
    sender, receiver = hosts
    make_file(sender, 3 << 20)
    # Unkeyed, so that the path can hold back every segment past the first megabyte by its position.
    receiver.drop(f"udp sport {PORT} @th,64,32 > {1 << 20}")
    sending = start_activity(sender, "send", FILE, (receiver.address, PORT), "source")
    receiving = start_activity(receiver, "receive", FILE, (sender.address, PORT), "target")
    receiving.expect("^16 ")
    receiving.kill()
    receiver.heal()  # What the sender sends now meets the kernel's refusal.
    hurry_until(sending, 14)
    assert codes(sending) == [13, 14]


def stream_header(size, kind=0):
    return struct.pack("!4IB", size, 0, 0, 0, kind) + bytes(511)


@pytest.mark.parametrize("relayed", [False, True], ids=["direct", "relayed"])
def test_a_quiet_sender_is_kept_until_it_vanishes(hosts, relayed):
    sender, receiver = hosts
    peer = ScriptedPeer(sender, receiver, relayed)
    receiving = start_activity(receiver, "receive", FILE, (sender.address, PORT), "target", key=KEY,
                               relay_header=RELAY_HEADER if relayed else b"")
    peer.accept()
    peer.send(DATA, payload=stream_header(1000) + b"the start")
    receiving.expect("^16 ")
    for _ in range(20):  # Far longer than the silence that a connection survives.
        receiving.send("10000")
        peer.receive(DATA)  # What the receiver says at each probe tick, and a live sender too.
        peer.send(DATA)
    peer.cut()
    hurry_until(receiving, 17, step=10_000)
    assert codes(receiving) == [16, 17]


def sender_at_a_closed_window(sender, receiver):
    make_file(sender, 20_000)
    peer = ScriptedPeer(receiver, sender)
    sending = start_activity(sender, "send", FILE, (receiver.address, PORT), "source", key=KEY)
    peer.connect(free=5000)
    peer.read(5000, free=lambda received: 5000 - received)
    return peer, sending, [13, 14]


def sender_awaiting_completion(sender, receiver):
    content = make_file(sender, 20_000)
    peer = ScriptedPeer(receiver, sender)
    sending = start_activity(sender, "send", FILE, (receiver.address, PORT), "source", key=KEY)
    peer.connect()
    peer.read(528 + len(content))
    return peer, sending, [13, 14]


def receiver_of(kind, stream):
    def start(sender, receiver):
        peer = ScriptedPeer(sender, receiver)
        receiving = start_activity(receiver, "receive", kind, (sender.address, PORT), "target", key=KEY)
        peer.accept()
        peer.send(DATA, payload=stream)
        return peer, receiving, [17]
    return start


@pytest.mark.parametrize("start", [
    sender_at_a_closed_window,
    sender_awaiting_completion,
    receiver_of(FILE, stream_header(1000)[:100]),
    receiver_of(AUDIO, stream_header(100_000, kind=2) + bytes(1000)),
    receiver_of(VIDEO, stream_header(100_000, kind=4) + bytes(1000)),
], ids=["closed-window", "completion", "file-header", "sound-stream", "film-stream"])
def test_a_peer_that_vanishes_is_noticed_wherever_it_was(hosts, start):
    peer, ours, reports = start(*hosts)
    peer.cut()
    hurry_until(ours, reports[-1], step=10_000)
    assert [code for code in codes(ours) if code in (13, 14, 15, 16, 17, 18)] == reports


def test_a_silent_peer_sees_twenty_connects_half_a_second_apart(hosts):
    sender, receiver = hosts
    ScriptedPeer(sender, receiver)  # Bound, so that the kernel refuses nothing.
    capture = Capture(sender, f"udp and src host {receiver.address}", "frame.time_epoch", "udp.payload")
    receiving = start_activity(receiver, "receive", FILE, (sender.address, PORT), "target", key=KEY)
    receiving.expect("^17 ")  # On the wall's clock, which the connect timer follows unless a test moves it.
    times = [float(stamp) for stamp, payload in capture.packets()
             if blowfish(KEY).decryptor().update(bytes.fromhex(payload))[15] & 15 == CONNECT]
    assert len(times) == 20
    assert min(later - earlier for earlier, later in zip(times, times[1:])) > 0.49


def test_a_film_of_no_known_kind_is_not_taken(hosts):
    sender, receiver = hosts
    peer = ScriptedPeer(sender, receiver)
    receiving = start_activity(receiver, "receive", VIDEO, (sender.address, PORT), "", key=KEY)
    peer.accept()
    peer.send(DATA, payload=stream_header(8, kind=8) + b"the film")
    receiving.expect("^58 ")
    peer.udp.settimeout(1)
    with pytest.raises(TimeoutError):
        peer.read(1)  # The completion.
    assert codes(receiving) == [58]


def test_failures_of_the_files_are_reported(hosts):
    sender, receiver = hosts
    missing = start_activity(sender, "send", FILE, (receiver.address, PORT), "source")
    missing.expect("^14 ")
    missing.stop()
    make_file(sender, 0)
    sending = start_activity(sender, "send", FILE, (receiver.address, PORT), "source")
    refusing = start_activity(receiver, "receive", FILE, (sender.address, PORT), "no/such/folder")
    refusing.expect(r"^17 \d+ call$")
    assert 15 not in codes(sending)
    sending.stop()
    refusing.stop()  # Or the next receiver may find the port still held.

    make_file(sender, 1 << 20)
    small = receiver.folder / "small"
    small.mkdir()
    receiver.run("mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", small)
    try:
        sending = start_activity(sender, "send", FILE, (receiver.address, PORT), "source")
        receiving = start_activity(receiver, "receive", FILE, (sender.address, PORT), small / "target")
        receiving.expect(r"^17 \d+ call full$")
        assert 15 not in codes(sending)
        assert not receiver.run("find", small, "-type", "f").stdout, "a part of the file is left"
        receiving.stop()
    finally:
        receiver.run("umount", small)


def test_a_stranger_cannot_close_an_unkeyed_connection(rig, hosts):
    sender, receiver = hosts
    content = make_file(sender, 3 << 20)
    stranger = rig.host("stranger").socket()
    sending = start_activity(sender, "send", FILE, (receiver.address, PORT), "source")
    receiving = start_activity(receiver, "receive", FILE, (sender.address, PORT), "target")
    sending.expect("^13 ")

    def attack():
        stranger.sendto(struct.pack("!4I", 0, 0, 0, CLOSE), (sender.address, PORT))
        return 15 in codes(sending)

    wait_until(attack, interval=0.001)
    receiving.expect("^18 ")
    assert (receiver.folder / "target").read_bytes() == content


def test_an_album_arrives_as_thumbnails(hosts):
    sender, receiver = hosts
    names = ["a|b.jpg", "corrupt.jpg", "b.png", "missing.png", "c.gif"]
    for name in names[::2]:
        Image.new("RGB", (640, 100), "red").save(sender.folder / name)
    (sender.folder / "corrupt.jpg").write_text("no picture")
    start_activity(sender, "send", ALBUM, (receiver.address, PORT), *names, key=KEY)
    receiving = start_activity(receiver, "receive", ALBUM, (sender.address, PORT), "album", key=KEY)
    for name, codec in ("a_b.jpg", "mjpeg"), ("b.png", "mjpeg"), ("c.gif", "gif"):
        thumbnail = receiving.expect(rf"^66 -1 call\|{name}\|(.*/thumbs/\w+\.\w+)$")[1]
        [stream] = describe(receiver, thumbnail)["streams"]
        assert (stream["codec_name"], stream["width"], stream["height"]) == (codec, 160, 100)
        assert Image.open(thumbnail).convert("RGB").getpixel((5, 5))[0] > 240
