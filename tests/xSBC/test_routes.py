"""Two SBCs find a route to each other through real NATs, the relay and the tunnel."""

import hashlib

from rig import program
from rig.capture import Capture
from rig.service import Service


def probe(service, alice_host, bob_host, tunnelled=()):
    """Bob learns of alice and probes her; then alice probes him. Returns the process of alice."""
    peers = [host.start(program("sbc-peer"), name, host.address, service.address, service.relay_key,
                        *([service.tunnel_port] if host in tunnelled else []))
             for name, host in (("alice", alice_host), ("bob", bob_host))]
    alice, bob = peers
    cards = [peer.expect(r"^\w+ \d.*")[0] for peer in peers]
    bob.send(cards[0])
    bob.expect("probed")
    alice.send(cards[1])
    return alice


def answered_routes(peer):
    return {line.split()[1] for line in peer.lines if line.startswith("answered")}


def test_private_on_one_lan(rig):
    router = rig.nat("router")
    alice = probe(Service(rig.host("server")), rig.host("alice", behind=router), rig.host("bob", behind=router))
    alice.expect("answered private")


def test_public_through_forwarded_ports(rig):
    hosts = []
    for name in ("alice", "bob"):
        router = rig.nat(f"{name}-router")
        hosts.append(rig.host(name, behind=router))
        router.forward(hosts[-1])
    alice = probe(Service(rig.host("server")), *hosts)
    alice.expect("answered public")
    assert "private" not in answered_routes(alice)


def test_relay_between_random_port_nats_and_openssl_reads_what_it_forwards(rig):
    server = rig.host("server")
    hosts = [rig.host(name, behind=rig.nat(f"{name}-router", random_ports=True)) for name in ("alice", "bob")]
    service = Service(server)
    capture = Capture(server, f"udp src port 4000 and dst host {hosts[1].public_address} and greater 100", "udp.payload")
    alice = probe(service, *hosts)
    alice.expect("answered relay")

    key = hashlib.md5(b"secret of bob").hexdigest()[:16]
    texts = [server.run("openssl", "enc", "-d", "-bf-cbc", "-nopad", "-provider", "legacy", "-provider", "default",
                        "-iv", "0" * 16, "-K", key.encode().hex(), input=bytes.fromhex(payload), text=False).stdout
             for payload, in capture.packets()]
    assert any(text.startswith(b"INFO sip:bob@") and text.rstrip(b" ").endswith(b";via=relay\r\n\r\n") for text in texts)
    assert answered_routes(alice) == {"relay"}


def test_the_tunnel_where_udp_is_blocked(rig):
    hosts = [rig.host(name, behind=rig.nat(f"{name}-router", random_ports=True)) for name in ("alice", "bob")]
    hosts[0].drop("ip protocol udp")
    alice = probe(Service(rig.host("server")), *hosts, tunnelled=hosts[:1])
    alice.expect("answered public")
