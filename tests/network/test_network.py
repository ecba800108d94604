"""The network library against real servers, NATs and links."""

import os

import pytest
from rig import program, wait_until
from rig.capture import Capture
from rig.dnsmasq import Dnsmasq
from rig.kamailio import Kamailio
from rig.nginx import Nginx
from rig.service import Service
from rig.squid import Squid

PLAIN = ("", "", "")


def probe_on(host):
    """A function that gives network-probe a command and returns its answer."""
    process = host.start(program("network-probe"))
    # It ends by itself, so that the sanitizer looks for leaks.
    host.rig.cleanup.callback(lambda: process.close_input() or process.wait())

    def ask(*words):
        process.send("\t".join(map(str, words)))
        return process.expect(".+")[0]

    return ask


def test_discovery_names_the_mapping_on_the_wire(rig):
    server, router = rig.host("server"), rig.nat("router", random_ports=True)
    client = rig.host("client", behind=router)
    service = Service(server)
    capture = Capture(server, "udp dst port 4000", "ip.src", "udp.srcport", "udp.payload")

    _, address, port = probe_on(client)("discover", client.address, server.address, service.relay_key).split()
    assert address == router.address
    assert set(capture.packets()) == {(address, port, 2 * service.relay_header(("255.255.255.255", 1)).hex())}


def test_sip_over_tcp_and_tls(rig):
    server = rig.host("server")
    certificate, key = server.folder / "certificate.pem", server.folder / "key.pem"
    server.run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=Test", "-keyout", key,
               "-addext", "subjectAltName=DNS:sip.test,DNS:*.wild.test", "-out", certificate)
    Kamailio(server, tls=(certificate, key))
    ask = probe_on(rig.host("client"))

    answered = "SIP/2.0 404 Not Found"
    assert ask("options", server.address, 5060, *PLAIN) == answered
    for name, trusted, outcome in [("sip.test", certificate, answered), ("a.wild.test", certificate, answered),
                                   ("sip.test", "", "failed"), ("other.test", certificate, "failed"),
                                   ("sip.tes", certificate, "failed"), ("sip.test.evil", certificate, "failed"),
                                   ("a.b.wild.test", certificate, "failed"), ("", certificate, "failed")]:
        assert ask("options", server.address, 5061, "TLSV1", name, trusted) == outcome, (name, trusted)
    # The end of one connection and the clean-up after it leave the library to the others.
    assert ask("options-beside", server.address, 5061, "TLSV1", "sip.test", certificate) == answered


def test_a_chain_to_one_of_the_systems_roots_is_trusted(rig):
    server, client = rig.host("server"), rig.host("client")
    issuer = []
    for name, extension in [("root", "keyUsage=keyCertSign"), ("middle", "keyUsage=keyCertSign"),
                            ("leaf", "subjectAltName=DNS:sip.test")]:
        server.run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", f"/CN={name}", *issuer,
                   "-addext", extension, "-keyout", f"{name}.key", "-out", f"{name}.pem")
        issuer = ["-CA", f"{name}.pem", "-CAkey", f"{name}.key"]
    (server.folder / "chain.pem").write_text(server.run("cat", "leaf.pem", "middle.pem").stdout)
    Kamailio(server, tls=(server.folder / "chain.pem", server.folder / "leaf.key"))
    roots = "/etc/ssl/certs/ca-certificates.crt"
    client.replace_file(roots, server.run("cat", roots, "root.pem").stdout)
    assert probe_on(client)("options", server.address, 5061, "SSLV23", "sip.test", "").startswith("SIP/2.0 404")


@pytest.mark.parametrize("name", ["web.test", None])
def test_large_transfers_with_nginx_directly_and_through_squid(rig, name):
    web, client = rig.host("web"), rig.host("client")
    nginx = Nginx(web, "dav_methods PUT;", name=name)
    squid = Squid(rig.host("proxy"))
    ask = probe_on(client)
    request, response = client.folder / "request", client.folder / "response"
    tls = ("SSLV23", name or web.address, nginx.certificate)
    through_squid = (squid.address, squid.port, f"{web.address}:443")

    for way, security in [((web.address, 80, ""), PLAIN), ((web.address, 443, ""), tls), (through_squid, tls)]:
        body = os.urandom(6_000_000)
        request.write_bytes(b"PUT /file HTTP/1.1\r\nHost: a\r\nContent-Length: %d\r\n\r\n" % len(body) + body
                            + b"GET /file HTTP/1.0\r\n\r\n")
        assert ask("fetch", *way, request, response, *security) == "closed"
        assert response.read_bytes().endswith(body)

    # Neither the proxy's address nor the front of the right one will do.
    for wrong_name in ("", web.address[:-1] + "0", web.address + "1"):
        assert ask("fetch", *through_squid, request, response, "SSLV23", wrong_name, nginx.certificate) == "failed"


def test_lookup_falls_back_step_by_step(rig):
    client = rig.host("client")
    Dnsmasq(rig.host("dns"),
            "naptr-record=full.test,10,10,s,SIP+D2U,,_x._udp.full.test", "srv-host=_x._udp.full.test,one.test,5070",
            "naptr-record=direct.test,10,10,a,SIP+D2U,,two.test",
            "naptr-record=broken.test,10,10,s,SIP+D2U,,gone.test", "host-record=broken.test,10.1.0.3",
            "srv-host=_sip._udp.srv.test,one.test,5060", "host-record=srv.test,10.1.0.9",
            "srv-host=_sip._udp.stale.test,gone.test,5060", "host-record=stale.test,10.1.0.4",
            "srv-host=_sip._udp.lost.test,gone.test,5060",
            "host-record=one.test,10.1.0.1", "host-record=two.test,10.1.0.2").serve(client)
    client.replace_file("/etc/hosts", "10.1.0.5 listed.test\n")
    ask = probe_on(client)

    expected = {"full.test": "found 10.1.0.1", "direct.test": "found 10.1.0.2", "broken.test": "found 10.1.0.3",
                "srv.test": "found 10.1.0.1", "stale.test": "found 10.1.0.4", "two.test": "found 10.1.0.2",
                "listed.test": "found 10.1.0.5", "10.0.0.5": "found 10.0.0.5", "lost.test": "missing gone.test",
                "unknown.test": "missing "}
    assert {name: ask("resolve", name) for name in expected} == expected


def test_the_only_link_goes_down_and_comes_back(rig):
    host = rig.host("host")
    ask = probe_on(host)
    mac = host.run("ip", "-brief", "link", "show", "eth0").stdout.split()[2].replace(":", "").upper()
    assert ask("select") == f"{host.address} {mac}"
    assert ask("check-after", 0) == "Unchanged"

    host.link_down()
    assert (ask("available"), ask("select")) == ("no", "none")
    assert [ask("check-after", seconds) for seconds in (0, 10, 11, 0)] == ["Down", "Down", "Lost", "Down"]
    host.link_up()
    assert [ask("check-after", 0) for _ in range(2)] == ["Changed", "Unchanged"]


def test_the_default_route_chooses_among_adapters_and_a_dead_one_hides_no_other(rig):
    host = rig.host("host")
    ask = probe_on(host)
    host.ip("link add second type veth peer name far", "address add 192.168.7.2/24 dev second", "link set far up",
            "link set second up", "route del default", f"route add default via {host.gateway} metric 600",
            "route add default via 192.168.7.1 metric 100")
    wait_until(lambda: ask("select").startswith("192.168.7.2 "), "the cheaper route's adapter")

    # Without its carrier, the first adapter keeps its route, and with it its place in the list.
    host.ip("link set far down")
    assert ask("available") == "yes"
    host.ip("link set far up")
    wait_until(lambda: ask("select").startswith("192.168.7.2 "), "the carrier of the cheaper route's adapter")

    host.link_down()
    assert (ask("available"), ask("check-after", 0)) == ("yes", "Unchanged")
    host.ip("address flush dev second", "address add 192.168.7.3/24 dev second")
    assert ask("check-after", 0) == "Changed"
