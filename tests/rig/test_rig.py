"""A rig that lets everything through would make other tests pass for the wrong reason."""

import errno
import os
import subprocess
import sys
import threading

import pytest

from rig import engines, threads, wait_until
from rig.capture import Capture
from rig.display import Display
from rig.kamailio import StockKamailio
from rig.processes import Process
from rig.proxy import ImpairingProxy
from rig.sipp import SDP, Sipp, receive, register, reply, request
from rig.processes import PATIENCE
from rig.sound import SoundServer, likeness, speech

# A process with a thread named as the engine names those that make key schedules: it ends when told, and the process
# stays until told again, so that a wait that took the process's end for the thread's would not pass.
SCHEDULING = """
import sys, threading
def schedule():
    with open(f"/proc/self/task/{threading.get_native_id()}/comm", "w") as name:
        name.write("Key schedules")
    print("named", flush=True)
    sys.stdin.readline()
thread = threading.Thread(target=schedule)
thread.start()
thread.join()
print("ended", flush=True)
sys.stdin.readline()
"""

# A process with a thread that, once told, starts another, which ends at once and is not joined.
HOLDING = """
import sys, threading
def start():
    sys.stdin.readline()
    threading.Thread(target=lambda: None).start()
    sys.stdin.readline()
starter = threading.Thread(target=start)
starter.start()
print("ready", flush=True)
starter.join()
"""


def arrives(sender, receiver):
    receiver.settimeout(0.3)
    sender.sendto(b"x", receiver.getsockname())
    try:
        return receiver.recv(10) == b"x"
    except TimeoutError:
        return False


def test_each_line_is_taken_once_in_any_order_and_a_keyed_test_tries_it_once(tmp_path):
    process = Process(["cat"], tmp_path / "cat.log")
    tried = []

    def starting(word):
        def test(line):
            tried.append(line)
            return line.startswith(word) and line
        return test

    for line in ["a 1", "b 1", "a 2", "noise", "b 2", "a 3"]:
        process.send(line)
    assert process.take(starting("b"), key="b") == "b 1"
    assert process.expect("^a").string == "a 1"
    assert process.take(starting("b"), key="b") == "b 2"
    assert tried == ["a 1", "b 1", "a 2", "noise", "b 2"], "a keyed test tried a line again"
    assert process.take(lambda line: line.startswith("a") and line) == "a 2"
    assert process.expect("^(noise|b)").string == "noise", "a line that one test refused was lost to the others"
    process.forget()
    process.send("a 4")
    assert process.expect("^a").string == "a 4", "a line from before the forgetting was taken"
    process.stop()


@pytest.mark.parametrize("random_ports", [False, True])
def test_nat_maps_and_answers_return(rig, random_ports):
    inside = rig.host("inside", behind=rig.nat("router", random_ports))
    client, outside = inside.socket(), rig.host("outside")
    sources = set()
    for server in (outside.socket() for _ in range(3)):
        client.sendto(b"out", server.getsockname())
        source = server.recvfrom(10)[1]
        server.sendto(b"back", source)
        assert client.recv(10) == b"back" and source[0] == inside.public_address
        sources.add(source)
    assert (len(sources) > 1) == random_ports


@pytest.mark.parametrize("coming, going", [(True, True), (True, False), (False, True)])
def test_drop_works_each_way_asked_until_healed(rig, coming, going):
    host = rig.host("a")
    a, b = host.socket(), rig.host("b").socket()
    host.drop("meta l4proto udp", coming, going)
    assert (arrives(b, a), arrives(a, b)) == (not coming, not going)
    host.heal()
    wait_until(lambda: arrives(a, b) and arrives(b, a))


def test_proxy_reorders(rig):
    host = rig.host("a")
    client, server = host.socket(), host.socket()
    proxy = ImpairingProxy(host, server.getsockname(), reorder=0.3)
    for number in range(50):
        client.sendto(bytes([number]), proxy.address)
    received = [server.recv(1)[0] for _ in range(50)]
    assert sorted(received) == list(range(50)) != received


def test_speech_is_told_from_other_speech(rig):
    sound = SoundServer(rig.host("a"))
    spoken = speech("The quick brown fox jumps over the lazy dog")
    recording = sound.listen("microphone")
    sound.say(spoken, repeat=10)
    wait_until(lambda: likeness(recording.samples(), spoken) > 0.9, interval=0.3)
    assert likeness(recording.stop(), speech("Nobody has said any of these words", "en+f3")) < 0.45


def test_display_shows_a_window(rig):
    display = Display(rig.host("a"))
    display.start("xterm", "-T", "Sample", "-bg", "red")
    window = display.wait_for_window("Sample")
    wait_until(lambda: display.screenshot(window).getpixel((100, 100)) == (255, 0, 0))


@pytest.mark.parametrize("users", [None, {"bob": "open sesame"}], ids=["plain", "digest"])
def test_stock_kamailio_routes_a_dialog_along_its_record_route(rig, users):
    server = StockKamailio(rig.host("server"), users)
    callee, caller = rig.host("callee"), rig.host("caller")
    wire = Capture(server.host, "udp port 5060", "ip.src", "ip.dst", "sip.Method", "sip.Status-Code")
    answering = Sipp(callee, [receive("INVITE", containing="Record-Route"), reply("180 Ringing", tag=True),
                              reply("200 OK", SDP, tag=True), receive("ACK"), request("BYE", 1, callee=True),
                              receive(200)])
    register(callee, server, "bob", (users or {}).get("bob"))
    assert server.registered() == ["bob"]
    calling = Sipp(caller, [request("INVITE", 1, SDP, in_dialog=False), receive(100, optional=True),
                            receive(180, optional=True), receive(200), request("ACK", 1), receive("BYE"),
                            reply("200 OK")], remote=f"{server.address}:{server.port}", service="bob")
    answering.finish()
    calling.finish()

    packets = wire.packets()
    for method, sender, receiver in (("ACK", caller, callee), ("BYE", callee, caller)):
        assert (sender.address, server.address, method, "") in packets
        assert (server.address, receiver.address, method, "") in packets
    assert ((server.address, callee.address, "", "401") in packets) == bool(users)


@pytest.fixture
def scheduling():
    process = subprocess.Popen([sys.executable, "-c", SCHEDULING], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               text=True)
    assert process.stdout.readline() == "named\n"
    engine = engines.Engine.__new__(engines.Engine)
    engine.process, engine.name = process, "scheduling"
    yield engine
    process.kill()
    process.wait()


def test_the_wait_for_key_schedules_lasts_until_their_threads_end(scheduling):
    waiting = threading.Thread(target=scheduling.expect_schedules_made)
    waiting.start()
    waiting.join(0.3)
    assert waiting.is_alive()
    scheduling.process.stdin.write("end\n")
    scheduling.process.stdin.flush()
    waiting.join(PATIENCE)
    assert not waiting.is_alive() and scheduling.process.stdout.readline() == "ended\n"


def test_the_wait_for_key_schedules_fails_where_the_kernel_cannot_tell_a_threads_end(scheduling, monkeypatch):
    def older_kernel(pid, flags=0):
        if flags & os.O_EXCL:
            raise OSError(errno.EINVAL, os.strerror(errno.EINVAL))
        return real(pid, flags)

    real = os.pidfd_open
    monkeypatch.setattr(os, "pidfd_open", older_kernel)
    threads.threads_have_descriptors.cache_clear()
    try:
        with pytest.raises(RuntimeError, match="Linux 6.9"):
            scheduling.expect_schedules_made()
    finally:
        threads.threads_have_descriptors.cache_clear()


@pytest.mark.parametrize("failing", ["test", "wait"])
def test_a_failure_under_a_hold_on_threads_ends_leaves_no_thread_traced(failing):
    # A thread left stopped would stop the program that a test failed on, and with it the rig's end.
    def status(field):
        found, tasks = [], f"/proc/{process.pid}/task"
        for task in os.listdir(tasks):
            try:
                with open(f"{tasks}/{task}/status") as lines:
                    found += [line.split(None, 1)[1].strip() for line in lines if line.startswith(f"{field}:")]
            except FileNotFoundError:
                pass  # Ended.
        return found

    def tracers():
        return [tracer for tracer in status("TracerPid") if tracer != "0"]

    process = subprocess.Popen([sys.executable, "-c", HOLDING], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        assert process.stdout.readline() == "ready\n"
        with pytest.raises(ZeroDivisionError), threads.HeldEnds(process.pid, ["Held"]) as ends:
            assert tracers()
            process.stdin.write("start\n")
            process.stdin.flush()
            # Started by a thread that the hold traces, it keeps its starter's name, and so is held at its end.
            wait_until(lambda: any("tracing stop" in state for state in status("State")), "a thread held at its end")
            if failing == "wait":
                ends.wait(lambda: 1 / 0)
            1 / 0
        assert not tracers()
        process.stdin.write("end\n")
        process.stdin.flush()
        assert process.wait(PATIENCE) == 0
    finally:
        process.kill()
        process.wait()
