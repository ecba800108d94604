"""The program from start to end."""

import base64
import stat
import subprocess
import sys

import pytest

from rig import program, wait_until
from rig.processes import BUILD
from rig.client import Client, befriend
from rig.display import Display
from rig.service import Service, blowfish
from rig.sound import SoundServer
from rig.web import PASSWORD, WebUser

# A proxy script's server that takes each request and never answers, as an office's can.
STALLED_SCRIPT_SERVER = """
import socket, sys
server = socket.create_server(("127.0.0.1", 18431))
print("listening", flush=True)
held = [server.accept()[0]]
print("asked", flush=True)
sys.stdin.read()
"""


@pytest.fixture
def service(rig):
    return Service(rig.host("service"))


def test_it_says_why_it_cannot_start(rig):
    host = rig.host("alice")
    assert "-callto" in host.run(program("ilumerio"), "--help").stdout
    result = host.run(program("ilumerio"), check=False)
    assert result.returncode == 1 and "display cannot be opened" in result.stderr

    display = Display(host)
    client = host.start(program("ilumerio"))
    display.activate(display.wait_for_window("iLumerio"))
    display.key("Return")
    assert client.wait() == 1 and "service.cfg" in client.errors()


def test_an_installed_client_finds_its_screens_beside_itself(rig, service):
    host = rig.host("alice")
    prefix = host.folder / "usr"
    subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, capture_output=True)
    assert (prefix / "share/applications/ilumerio.desktop").exists()
    assert (prefix / "share/icons/hicolor/256x256/apps/ilumerio.png").exists()
    # Screens in the folder where it happens to be started play no part.
    (host.folder / "UI").mkdir()
    for screen in "Main", "Verify":
        (host.folder / f"UI/{screen}.qml").write_text("This is no screen {")

    service.enrol(host)
    display = Display(host)
    client = host.start(prefix / "bin/ilumerio")
    window = display.wait_for_window("^iLumerio$")
    wait_until(lambda: display.geometry(window)[2] == 450, "the main window")
    assert client.running() and "cannot be loaded" not in client.errors()
    # The desktop file finds the window by its class, and the window has the icon of the installation.
    properties = display.run("xprop", "-id", window, "WM_CLASS", "_NET_WM_ICON").stdout
    assert '"iLumerio"' in properties.splitlines()[0] and "_NET_WM_ICON(CARDINAL)" in properties
    assert client.stop() == 0


def test_it_ends_when_asked_while_its_proxy_script_never_comes(rig, service):
    host = rig.host("alice")
    service.enrol(host)
    WebUser(service, host, "alice")
    Display(host)
    script = host.start(sys.executable, "-c", STALLED_SCRIPT_SERVER)
    script.expect("listening")
    client = host.start(program("ilumerio-driver"), "-u", "alice", "-p", PASSWORD,
                        env={"http_proxy": "pac+http://127.0.0.1:18431/proxy.pac"})
    script.expect("asked")  # By the sign-in's post, which now waits for its proxies.
    assert client.stop() == 0


def test_a_session_is_followed_by_a_fresh_one(rig, service):
    alice = Client(rig.host("alice"), service, "-u", "ann", "-p", "a<b")
    alice.send("MAIN", "MAINREADY")
    alice.expect("MAIN", "AUTOLOGINNOW", uid="ann", pwd="a<b", version="3.0.0")
    alice.sign_in(password="p&q", auto_login=True)
    alice.send("MAIN", "P2P_LOGOUT")
    alice.expect("MAIN", "SIGNEDOUT")

    alice.forget()
    alice.send("MAIN", "MAINREADY")
    alice.expect("MAIN", "AUTOLOGINNOW", uid=alice.id, pwd="p&q")
    alice.sign_in()
    alice.stop()
    alice.expect("MAIN", "TRAYEXIT2")


def test_a_second_start_hands_over(rig, service):
    display = Display(host := rig.host("alice"))
    alice = Client(host, service, "-smsto", "own").sign_in()
    assert stat.S_IMODE((alice.folder / "instance.socket").stat().st_mode) & 0o077 == 0
    display.wait_for_window("^iLumerio$")
    alice.close("MAIN")
    wait_until(lambda: not display.windows("^iLumerio$"))

    for number in ("1;quit=quit", "2</cmd><b>&"):
        host.run(program("ilumerio"), "-smsto", number)
    assert alice.expect("MAIN", "OPENSMS")["sipid"] == "2</cmd><b>&"
    display.wait_for_window("^iLumerio$")
    host.run(program("ilumerio"), "-q")
    assert alice.process.wait() == 0


def test_a_second_start_places_a_call_and_a_stop_signal_signs_out(rig, service):
    hosts = [rig.host(name) for name in ("alice", "bob")]
    for host in hosts:
        SoundServer(host)
    alice, bob = (Client(host, service).sign_in() for host in hosts)
    befriend(alice, bob)
    alice.host.run(program("ilumerio"), "-callto", bob.id)
    call = bob.expect("CALL", "NEWCALL", sipid=alice.id, toast="true")["callid"]
    names = [event.name for event in bob.events("CALL") if event.name not in ("ALLOWFEATURE", "PRESENCE")]
    assert names == ["WS_URL", "CHANGESKIN", "CALLPARAMS", "NEWCALL"]

    bob.close("CALL")  # Refused while there is a call.
    bob.send("CALL", "ACCEPTCALL", callid=call)
    alice.expect("CALL", "CALLCONNECTED")
    alice.stop()
    bob.expect("CALL", "CALLENDED", callid=call)
    bob.expect("MAIN", "PRESENCE", sipid=alice.id, State="Offline")
    assert [event.all("toast") for event in bob.events("CALL")].count(["true"]) == 1
    bob.close("CALL")
    bob.expect_closed("CALL")


def test_the_log_holds_no_secret(rig, service):
    service.enrol(host := rig.host("alice"))
    (host.folder / "Documents/iLumerio/iLumerio.cfg").write_text("<Config><MISC><DebugMode>1</DebugMode></MISC></Config>")
    alice = Client(host, service).sign_in(password="hunter2", auto_login=True)
    alice.send("MAIN", "MAINREADY")
    alice.send("MAIN", "PSTN", Username="gateway-user", Password="hunter2")
    alice.send("MAIN", "FTPDETAILS", ftpusername="ftp-user", ftppassword="hunter2")
    alice.send("MAIN", "P2P_CONTACTS", CT0_SIPID="bob", CT0_STATUS="Active", CT0_AID=alice.aid)
    alice.expect("MAIN", "GETBUDDYCUSTOMPICS")
    alice.stop()
    records = (alice.folder / "iLumerio.log").read_bytes().split()
    log = b"".join(blowfish(service.relay_key).decryptor().update(base64.b64decode(record)) for record in records).decode()
    assert all(text in log for text in ("COMMAND[P2PSTART]", "AUTOLOGINNOW", "gateway-user", "ftp-user", "CT0_AID"))
    assert "hunter2" not in log and alice.aid not in log
