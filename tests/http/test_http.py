import base64
import random
import socket

import pytest

from rig import program, wait_until
from rig.nginx import Nginx
from rig.squid import Squid

BODY = b"line\r\n\0\r\n\r\n0\r\n200 Connection established" + random.Random(1).randbytes(100_000) + b"end"
# Large enough for its room to be reserved whole and its pages brought in beside the reading.
LARGE_BODY = random.Random(2).randbytes(20 << 20)
LOCATIONS = """
    location /chunked/ { rewrite ^/chunked(.*) $1 break; ssi on; ssi_types *; }
    location /closing/ { rewrite ^/closing(.*) $1 break; ssi on; ssi_types *; chunked_transfer_encoding off; }
    location /encoded { add_header Content-Encoding base64; }
    location /cookie { add_header set-cookie "a=1; path=/elsewhere"; return 200 "got $http_cookie"; }
    location /challenge { add_header Proxy-Authenticate Basic always; return 407 "got [$http_proxy_authorization]"; }
    location /ws/save { return 200 '<ns:saveResponse xmlns:ns="urn:ilumerio:service"><ns:return>&lt;b&gt;</ns:return></ns:saveResponse>'; }
    location /ws/plain { return 200 '<?xml version="1.0" encoding="utf-8"?><string xmlns="urn:ilumerio:default">ok</string>'; }
    location /ws/error { return 500; }
    location /slow/ { rewrite ^/slow(.*) $1 break; limit_rate 20k; }
    location /kept { client_body_in_file_only on; proxy_pass http://127.0.0.1/ok; }
    location /ok { return 200 ok; }
"""


class Probe:
    def __init__(self, host, nginx=None):
        self.folder = host.folder
        self.process = host.start(program("http-probe"))
        self.send, self.expect = self.process.send, self.process.expect
        if nginx:
            self.send(f"trust {nginx.certificate}")

    def fetch(self, url, outcome="200", command="get"):
        (self.folder / "id").unlink(missing_ok=True)
        self.send(f"{command} id {url}")
        assert self.expect(r"^id (.*)")[1].startswith(outcome), url
        return (self.folder / "id").read_bytes() if outcome[0].isdigit() else None


@pytest.fixture
def nginx(rig):
    server = Nginx(rig.host("web"), LOCATIONS)
    (server.root / "body").write_bytes(BODY)
    (server.root / "large").write_bytes(LARGE_BODY)
    (server.root / "encoded").write_bytes(base64.encodebytes(BODY))
    return server


def test_bodies_arrive_whole_however_they_are_delimited(rig, nginx):
    probe = Probe(rig.host("client"), nginx)
    for secure in False, True:
        for path in "body", "chunked/body", "closing/body":
            assert probe.fetch(nginx.url(path, secure)) == BODY
        assert probe.fetch(nginx.url("large", secure)) == LARGE_BODY
    for name, path in ("plain", "chunked/body"), ("decoded", "encoded"):
        probe.fetch(f"{nginx.url(path)} {name}", "saved", "save")
        assert (probe.folder / name).read_bytes() == BODY


def test_a_large_form_arrives_whole_in_the_clear_and_under_tls(rig, nginx):
    """nginx keeps each body it is sent in a file of its own, named by a number."""
    probe = Probe(rig.host("client"), nginx)
    kept = lambda: {path for path in (nginx.host.folder / "nginx").iterdir() if path.name.isdigit()}
    size = 3 << 20
    for secure in False, True:
        before = kept()
        assert probe.fetch(f"{nginx.url('kept', secure)} {size}", "200", "post") == b"ok"
        [body] = kept() - before
        assert body.read_bytes() == b"a=" + b"x" * size


def test_an_unknown_issuer_or_a_wrong_name_fails(rig, nginx):
    client = rig.host("client")
    Probe(client).fetch(nginx.url("body", secure=True), "connect-failed")
    other = Nginx(rig.host("other"), name="elsewhere.example")
    Probe(client, other).fetch(other.url("", secure=True), "connect-failed")


@pytest.mark.parametrize("scheme", ["basic", "digest", "ntlm"])
def test_proxy_authentication(rig, nginx, scheme):
    squid = Squid(rig.host("proxy"), scheme)
    probe = Probe(rig.host("client"), nginx)
    probe.send(f"proxy {squid.address} {squid.port}")
    probe.fetch(nginx.url("body"), "407 unauthenticated")
    probe.send(f"proxy {squid.address} {squid.port} {squid.user} {squid.password}")
    assert probe.fetch(nginx.url("body"), "200 authenticated") == BODY
    assert probe.fetch(nginx.url("ws/plain 10"), "200", "post").endswith(b"</string>")
    assert probe.fetch(nginx.url("ws/plain"), "0", "stream").startswith(b"HTTP/1.1 200")
    assert probe.fetch(nginx.url("challenge", secure=True), "407") == b"got []"

    for name in "first", "second":
        probe.send(f"get {name} {nginx.url('body', secure=True)}")
    for name in "first", "second":
        probe.expect(f"{name} 200")
        assert (probe.folder / name).read_bytes() == BODY
    assert "https://" not in squid.access_log.read_text()

    if scheme != "ntlm":
        probe.send(f"proxy {squid.address} {squid.port} {squid.user} wrong")
        probe.fetch(nginx.url("body", secure=True), "407 unauthenticated")


def test_web_service_calls_report_once_each_and_share_cookies(rig, nginx):
    probe = Probe(rig.host("client"), nginx)
    probe.fetch(nginx.url("cookie"))
    probe.send(f"service {nginx.url('', secure=True)}")
    probe.send("call jar cookie x")
    probe.expect("jar result got a=1$")
    probe.send(f"service {nginx.url('ws/', secure=True)}")
    for method in "save", "plain", "error":
        probe.send(f"call same {method} x")
    for outcome in "result <b>", "result ok", "failed":
        probe.expect(f"^same {outcome}$")

    for _ in range(40):  # Ending the input closes the client while these are answered.
        probe.send("call racing save x")
    probe.process.close_input()
    assert probe.process.wait() == 0
    assert sum(line.startswith("same") for line in probe.process.lines) == 3


def test_exact_request_and_a_single_report_for_each_failure(rig):
    host = rig.host("client")
    probe = Probe(host)
    server = host.socket(socket.SOCK_STREAM, 8000)
    url = f"http://{host.address}:8000/m"
    probe.fetch(url, "connect-failed")
    server.listen()
    probe.fetch(url + "\rInjected:yes", "connect-failed")

    probe.send(f"post cut {url} 3")
    with server.accept()[0] as connection:
        assert connection.recv(1000).decode() == (
            f"POST {url} HTTP/1.1\r\nAccept: */*\r\nUser-Agent:  xelvar HTTP UA\r\nHost: {host.address}:8000\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 5\r\n\r\na=xxx\r\n\r\n")
        connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort")
    probe.expect("cut broken")

    probe.send(f"stream radio {url}")
    with server.accept()[0] as connection:
        assert b"Icy-MetaData: 1" in connection.recv(1000)
        connection.sendall(b"ICY 200 OK\r\n\r\nfirst")
        probe.expect("radio 0")
        connection.sendall(b"second")
    probe.expect("radio broken")
    assert (probe.folder / "later-blocks").read_bytes() == b"second"
    probe.process.close_input()
    assert probe.process.wait() == 0 and len(probe.process.lines) == 6


def test_a_request_that_nothing_moves_for_half_a_minute_fails(rig):
    host = rig.host("client")
    probe = Probe(host)
    server = host.socket(socket.SOCK_STREAM, 8000)
    server.listen()
    url = f"http://{host.address}:8000/m"

    probe.send(f"get handshake https://{host.address}:8000/m")
    with server.accept()[0] as connection:
        assert connection.recv(1000)  # The client's hello, which nobody answers.
        probe.send("advance 31")
        probe.expect("^handshake connect-failed$")

    probe.send(f"post upload {url} 3")
    with server.accept()[0] as silent:
        assert silent.recv(1000).startswith(b"POST ")
        probe.send("advance 29")
        probe.send(f"get other {url}")
        with server.accept()[0] as other:
            other.recv(1000)
            other.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok")
        probe.expect("^other 200")
        assert not any(line.startswith("upload") for line in probe.process.lines)
        probe.send("advance 2")
        probe.expect("^upload broken$")
        probe.send(f"stream radio {url}")
        with server.accept()[0] as radio:
            radio.recv(1000)
            radio.sendall(b"ICY 200 OK\r\n\r\nfirst")
            probe.expect("^radio 0")
            probe.send("advance 31")
            probe.expect("^radio broken$")


def test_a_slow_server_that_keeps_sending_is_waited_for(rig, nginx):
    """Each block that arrives moves the clock on by 25 s, so that the transfer takes minutes by the clock. nginx sends
    a second's worth at each turn of the second, and the first two may come close enough for one read: at 20k the body
    comes in five, so at least four blocks even when a read takes as much as the connection has."""
    probe = Probe(rig.host("client"), nginx)
    later = probe.folder / "later-blocks"
    for secure in False, True:
        later.unlink(missing_ok=True)
        start = len(probe.process.lines)
        probe.fetch(f"{nginx.url('slow/body', secure)} 25", "0", "stream")
        stream = lambda: (probe.folder / "id").read_bytes() + (later.read_bytes() if later.exists() else b"")
        wait_until(lambda: stream().endswith(b"\r\n\r\n" + BODY), "the whole body")
        assert sum(line == " 0 unauthenticated" for line in probe.process.lines[start:]) >= 3  # Over a minute.
        assert not any(line.startswith("id") for line in probe.process.lines[start + 1:])
        probe.send("advance 31")  # nginx keeps the connection open, and only the time-out ends the stream.
        probe.expect("^id broken$")
