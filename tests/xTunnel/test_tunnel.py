"""The tunnel client with the service's tunnel server, from a host that lets no UDP out."""

import contextlib
import os
import socket
import ssl
import threading

import pytest
from rig import program
from rig.service import Service


def copy(source, target, size):
    with contextlib.suppress(OSError):
        while data := source.recv(size):
            target.sendall(data)
    with contextlib.suppress(OSError):
        target.shutdown(socket.SHUT_WR)


def chopping_proxy(host, service):
    """Passes two connections on to the tunnel server in pieces of seven bytes. Returns its port."""
    listener = host.socket(socket.SOCK_STREAM)
    listener.listen()
    servers = [host.socket(socket.SOCK_STREAM) for _ in range(2)]

    def accept():
        for server in servers:
            client = host.rig.cleanup.enter_context(listener.accept()[0])
            server.connect((service.address, service.tunnel_port))
            for source, target in ((client, server), (server, client)):
                target.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                threading.Thread(target=copy, args=(source, target, 7), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


@pytest.mark.parametrize("chopped", [False, True])
def test_datagrams_cross_both_ways_intact_and_in_order(rig, chopped):
    server, client = rig.host("server"), rig.host("client", behind=rig.nat("router"))
    client.drop("ip protocol udp")
    service = Service(server)
    application, peer = client.socket(), rig.host("peer").socket()
    port = chopping_proxy(server, service) if chopped else service.tunnel_port
    tunnel = client.start(program("tunnel-peer"), server.address, port, *application.getsockname(), *peer.getsockname())
    channel, entrance = map(int, tunnel.expect(r"created channel=(\d+) at (\d+)").groups())

    ends = [(application, (client.address, entrance)), (peer, (server.address, channel))]
    for (sender, way_in), (receiver, way_out) in (ends, ends[::-1]):
        datagrams = [os.urandom(size) for size in (1, 2, 8092, *range(3, 1500, 50))]
        for datagram in datagrams:
            sender.sendto(datagram, way_in)
        assert [receiver.recvfrom(9000) for _ in datagrams] == [(datagram, way_out) for datagram in datagrams]

    service.stop()
    tunnel.expect("^error")
    assert tunnel.wait() == 0


def test_both_connections_can_run_under_tls(rig):
    server, client = rig.host("server"), rig.host("client")
    certificate = server.folder / "server.pem"
    server.run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=Test",
               "-keyout", "server.key", "-addext", f"subjectAltName=IP:{server.address}", "-out", certificate)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, server.folder / "server.key")
    listener = server.socket(socket.SOCK_STREAM, 443)
    listener.listen()

    tunnel = client.start(program("tunnel-peer"), server.address, 443, client.address, 1, "10.0.0.1", 2, certificate)
    with context.wrap_socket(listener.accept()[0], server_side=True), \
            context.wrap_socket(listener.accept()[0], server_side=True) as sip:
        assert sip.recv(100) == b"\2"
        sip.sendall(b"\4\0\6")
        tunnel.expect("created channel=6")
    tunnel.expect("^error")
