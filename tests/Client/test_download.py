"""The upgrade download, from nginx and through squid."""

import os
import socket
from pathlib import Path

import pytest
from window_peer import WindowPeer

from rig.nginx import Nginx
from rig.squid import Squid

CONTENT = os.urandom(3_000_000)


@pytest.fixture
def nginx(rig):
    host = rig.host("web")
    (host.folder / "users").write_text(f"{Squid.user}:{{PLAIN}}{Squid.password}\n")
    nginx = Nginx(host, f"""location /private/ {{ alias {host.folder}/nginx/www/; auth_basic rig;
                                                 auth_basic_user_file {host.folder}/users; }}
                            location /slow/ {{ alias {host.folder}/nginx/www/; limit_rate 50k; }}""")
    (nginx.root / "setup").write_bytes(CONTENT)
    return nginx


def download(peer, url, *credentials):
    """The file's content, or None after a failure."""
    peer.do("DOWNLOAD", url, *credentials)
    path = peer.process.expect("^(?:FAILED|COMPLETE\t(.*))$")[1]
    return path and Path(path).read_bytes()


def test_a_file_arrives_whole_or_fails_once(rig, nginx):
    peer = WindowPeer(rig.host("client"), certificate=nginx.certificate)
    assert download(peer, nginx.url("setup", secure=True).replace("https", "HTTPS")) == CONTENT
    percents = [int(percent) for percent, in peer.lines("PROGRESS")]
    assert percents == sorted(set(percents)) and percents[-1] == 100
    assert download(peer, nginx.url("private/setup", secure=True), Squid.user, Squid.password) == CONTENT

    failures = [(nginx.url("missing"),), (nginx.url("private/setup"),), (nginx.url("private/setup"), Squid.user, "wrong"),
                (f"file://{nginx.root}/setup",), (f"http://{nginx.host.address}:81/setup",)]
    for arguments in failures:
        assert download(peer, *arguments) is None, arguments
    peer.finish()
    assert len(peer.lines("FAILED")) == len(failures)
    assert download(WindowPeer(rig.host("distrustful")), nginx.url("setup", secure=True)) is None


@pytest.mark.parametrize("head, result", [(b"200 OK\r\nContent-Length: 5", None), (b"200 OK", b"body"),
                                          (b"206 Partial Content\r\nContent-Length: 4", b"body")])
def test_the_length_decides_whether_a_body_is_cut(rig, head, result):
    server, peer = rig.host("web"), WindowPeer(rig.host("client"))
    listener = server.socket(socket.SOCK_STREAM, 8080)
    listener.listen()
    peer.do("DOWNLOAD", f"http://{server.address}:8080/setup")
    with listener.accept()[0] as connection:
        assert b"User-Agent: iLumerio\r\n" in connection.recv(4096)
        connection.sendall(b"HTTP/1.1 " + head + b"\r\n\r\nbody")
    listener.close()
    path = peer.process.expect("^(?:FAILED|COMPLETE\t(.*))$")[1]
    assert (path and Path(path).read_bytes()) == result


def test_a_proxy_gets_only_its_own_credentials(rig, nginx):
    squid = Squid(rig.host("proxy"), "basic")
    for name, login, result in (("known", f"{squid.user}:{squid.password}@", CONTENT), ("unknown", "", None)):
        proxy = f"http://{login}{squid.address}:{squid.port}"
        peer = WindowPeer(rig.host(name), certificate=nginx.certificate, env={"http_proxy": proxy, "https_proxy": proxy})
        for secure in (True, False):
            assert download(peer, nginx.url("private/setup", secure), squid.user, squid.password) == result
    assert {line.split()[0] for line in nginx.access_log.read_text().splitlines()} == {squid.address}


def test_a_cancelled_download_leaves_nothing(rig, nginx):
    host = rig.host("client")
    peer = WindowPeer(host)
    peer.do("DOWNLOAD", nginx.url("slow/setup"))
    peer.process.expect("^PROGRESS")
    peer.do("CANCEL")
    peer.finish()
    assert not peer.lines("FAILED") and not peer.lines("COMPLETE") and not os.listdir(host.folder / "Documents/Temp")


def test_a_full_disk_fails_the_download(rig, nginx):
    host = rig.host("client")
    (temp := host.folder / "Documents/Temp").mkdir(parents=True)
    host.run("mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", temp)
    peer = WindowPeer(host)
    assert download(peer, nginx.url("setup")) is None
    peer.finish()
    assert not peer.lines("COMPLETE") and len(peer.lines("FAILED")) == 1
