"""The service's start, relay and tunnel server, spoken to in raw bytes."""

import select
import socket
import struct

import pytest
from rig import program, wait_until
from rig.service import Service

BROADCAST = "10.99.255.255"


def nothing_waits(udp):
    return not select.select([udp], [], [], 0)[0]


def listening_everywhere(host):
    """A socket that loopback, broadcast and all-hosts multicast datagrams would reach."""
    with host.entered():
        udp = host.rig.cleanup.enter_context(socket.socket(socket.AF_INET, socket.SOCK_DGRAM))
    udp.bind(("", 5000))
    udp.settimeout(45)
    return udp


class Connection:
    def __init__(self, host, service):
        self.socket = host.socket(socket.SOCK_STREAM)
        self.socket.connect((service.address, service.tunnel_port))
        self.send = self.socket.sendall

    def read(self, count):
        """Fewer bytes when the server has closed the connection."""
        data = b""
        try:
            while len(data) < count and (part := self.socket.recv(count - len(data))):
                data += part
        except ConnectionResetError:
            pass
        return data

    def open(self, relay=False):
        self.send(b"\3" if relay else b"\2")
        kind, channel = struct.unpack("!BH", self.read(3))
        assert kind == 4
        return channel

    def aim(self, channel, address, port):
        self.send(struct.pack("!BHH", 6, channel, port) + socket.inet_aton(address)[::-1])

    def put(self, channel, datagram):
        self.send(struct.pack("!BHH", 1, channel, len(datagram)) + datagram)

    def get(self):
        kind, channel, size = struct.unpack("!BHH", self.read(5))
        assert kind == 1
        return channel, self.read(size)


def test_keys_are_made_once_and_a_damaged_file_is_left_alone(rig):
    host = rig.host("server")
    service = Service(host, "--sip-domain", "home.test")
    first = service.config
    assert service.config_file.stat().st_mode & 0o777 == 0o600
    assert service.url.startswith(f"https://{host.address}:8443/") and service.sip_domain == "home.test"
    keys = {service.relay_key, service.media_key, Service(rig.host("other")).relay_key}
    assert len(keys) == 3 and {len(key) for key in keys} == {16}
    service.stop()
    assert Service(host).config == first

    def complaint(*options):
        result = host.run(program("ilumerio-service"), *options, check=False)
        assert result.returncode == 1
        return result.stderr

    assert "Address already in use" in complaint("--data", "second")
    assert "--listen needs" in complaint("--data", "second", "--listen", "127.0.0.1")
    assert "not a port" in complaint("--data", "second", "--tunnel-port", "70000")
    assert "needs a value" in complaint("--data")
    service.config_file.write_text("<Service>")
    assert "damaged" in complaint("--data", service.data)
    assert service.config_file.read_text() == "<Service>"


def test_without_listen_only_this_machine_is_served(rig):
    host, other = rig.host("server"), rig.host("other")
    service = Service(host, listen=False)
    outsider, local = other.socket(), host.socket()
    outsider.sendto(service.relay_header(local.getsockname()) + b"refused", service.relay)
    assert Connection(other, service).read(1) == b""
    assert service.reflect(local) == local.getsockname()
    assert nothing_waits(local)
    assert Connection(host, service).open() != 0


def test_the_relay_forwards_only_what_is_sound(rig):
    host = rig.host("server")
    service = Service(host)
    sender, target = rig.host("client").socket(), listening_everywhere(host)
    header, port = service.relay_header, 5000
    good = header((host.address, port))
    for datagram in [b"", b"\r\n", b"0123456789", good, bytes(48), header((host.address, port), reserved=1) + b"x",
                     header((host.address, port + 65536)) + b"x", header(service.relay) + good + b"nested",
                     header(("255.255.255.255", 1)) + b"short",
                     *(header((address, port)) + address.encode()
                       for address in ("127.0.0.1", "0.0.0.0", "224.0.0.1", "255.255.255.255", BROADCAST)),
                     good + bytes(range(256)) * 32]:
        sender.sendto(datagram, service.relay)
    assert target.recvfrom(9000) == (bytes(range(256)) * 32, service.relay)
    assert service.reflect(sender) == sender.getsockname()


def test_channels_send_where_they_are_aimed_and_nowhere_forbidden(rig):
    host = rig.host("server")
    host.replace_file("/etc/hosts", f"{host.address} named.test\n")
    service = Service(host)
    target = listening_everywhere(host)
    connection, neighbour = (Connection(rig.host(name), service) for name in ("client", "neighbour"))
    plain, relayed = connection.open(), connection.open(relay=True)
    assert plain % 2 == relayed % 2 == 0

    connection.put(plain, b"no destination yet")
    for address in ("127.0.0.1", "0.0.0.0", "224.0.0.1", BROADCAST):
        connection.aim(plain, address, 5000)
        connection.put(plain, address.encode())
    connection.aim(plain, host.address, 5000)
    neighbour.put(plain, b"not his channel")
    neighbour.send(struct.pack("!BH", 7, plain))
    neighbour.open()
    connection.put(plain, b"plain")
    assert target.recvfrom(100) == (b"plain", (host.address, plain))
    connection.put(relayed, service.relay_header((host.address, 5000)) + b"relayed")
    assert target.recvfrom(100) == (b"relayed", service.relay)

    connection.send(struct.pack("!BHHH", 5, plain, 5000, 10) + b"named.test")
    wait_until(lambda: connection.put(plain, b"named") or not nothing_waits(target), "the lookup")
    assert target.recv(100) == b"named"


def test_a_channel_follows_a_peer_whose_nat_chose_another_port(rig):
    service = Service(rig.host("server"))
    connection = Connection(rig.host("client"), service)
    peer = rig.host("peer", behind=rig.nat("router", random_ports=True)).socket()
    channel = connection.open()
    connection.aim(channel, *service.reflect(peer))
    connection.open()
    for sender, text in ((peer, b"peer"), (rig.host("stranger").socket(), b"stranger")):
        sender.sendto(text, (service.address, channel))
        assert connection.get() == (channel, text)
    connection.put(channel, b"answer")
    assert peer.recv(100) == b"answer"


@pytest.mark.parametrize("ending", [b"\0", b"\4\0\1", b"\1\0\1\xff\xff", b"\5\0\1\0\1\1\0"])
def test_a_malformed_frame_ends_only_its_own_connection_and_channels(rig, ending):
    host, client = rig.host("server"), rig.host("client")
    service = Service(host)
    broken, sound = Connection(client, service), Connection(client, service)
    lost, kept = broken.open(), sound.open()
    broken.send(ending)
    assert broken.read(1) == b""
    client.socket().sendto(b"still here", (service.address, kept))
    assert sound.get() == (kept, b"still here")
    host.socket(port=lost)


def test_one_address_holds_only_so_much(rig):
    service = Service(rig.host("server"))
    greedy = rig.host("greedy")
    connections = [Connection(greedy, service) for _ in range(65)]
    assert connections[64].read(1) == b""
    channels = [connections[number % 2].open() for number in range(129)]
    assert len(set(channels)) == 129 and channels[128] == 0
    assert Connection(rig.host("modest"), service).open() != 0

    # A close counts on either of a client's connections.
    connections[1].send(struct.pack("!BH", 7, channels[0]))
    assert connections[1].open() != 0
