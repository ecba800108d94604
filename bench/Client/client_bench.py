"""The real client with its screens: how soon it is up, what it costs when idle, and how long it may not answer."""

import os
import re
import statistics
import sys
import time
from pathlib import Path

from compare import fresh_rig, report
from rig import program, wait_until
from rig.display import Display
from rig.service import Service
from rig.web import PASSWORD, WebUser

IDLE_SECONDS = 10

# The system's proxies from a script on a server of the network's own that takes the request and never answers, as an
# office's can. A sign-in must still go ahead, directly, without the window ever stopping to answer.
STALLED_SCRIPT_SERVER = """
import socket, sys, time
server = socket.create_server(("127.0.0.1", int(sys.argv[1])))
held = [server.accept()[0] for _ in range(16)]
time.sleep(3600)
"""
SCRIPT_PORT = 18431


def resident_megabytes(process):
    return int(re.search(r"VmRSS:\s*(\d+)", Path(f"/proc/{process.pid}/status").read_text())[1]) / 1024


def processor_seconds(process):
    fields = Path(f"/proc/{process.pid}/stat").read_text().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def signed_in(process):
    return os.system(f"grep -qs 'Sip FIFO' /proc/{process.pid}/task/*/comm") == 0


def answer_seconds(driver):
    """How long a line waited for the driver's UI thread, from being written to being read there, as a person's key
    would. The driver reads the clock itself, so that this reader's own wait for a processor is not counted."""
    driver.send(f"LATE\t{time.monotonic_ns()}")
    return int(driver.expect("^LATE\t(-?\\d+)")[1]) / 1e9


def ui_thread_times(process):
    """How long the UI thread has run so far, and waited for a processor, in seconds: the scheduler's account.

    The kernel adds these up only at ticks (4 ms here) and switches, so the split of one answer is rough: a wait that
    began before the answer counts in full once the thread runs.
    """
    ran, waited, _ = Path(f"/proc/{process.pid}/task/{process.pid}/schedstat").read_text().split()
    return int(ran) / 1e9, int(waited) / 1e9


def timed_answer(driver):
    """(answer, ran, waited): what of the time until the answer came back the UI thread spent running, and waiting to
    run."""
    before = ui_thread_times(driver)
    answer = answer_seconds(driver)
    return answer, *(after - earlier for after, earlier in zip(ui_thread_times(driver), before))


with fresh_rig() as rig:
    service, host = Service(rig.host("service")), rig.host("desktop")
    service.enrol(host)
    WebUser(service, host, "alice")
    display = Display(host)
    focus = display.start("stdbuf", "-oL", "xprop", "-spy", "-root", "_NET_ACTIVE_WINDOW")

    def start(name, *options):
        """Returns the process once its window has the focus, and how long that took."""
        focus.forget()
        began = time.perf_counter()
        process = host.start(program(name), *options)
        focus.expect("# 0x[1-9a-f]")
        return process, time.perf_counter() - began

    def start_up(name):
        process, seconds = start(name)
        process.stop()
        # The window manager does not always report that no window has the focus any more.
        wait_until(lambda: not display.windows("."), "the window to go")
        return seconds * 1000

    # By turns, so that a load which comes or goes while they run falls on both alike: seven of one and then seven of
    # the other read 1.48-2.10x in one rig beside busy loops, where the same starts by turns read 1.48-1.59x.
    turns = [(start_up("ilumerio"), start_up("bare-window")) for _ in range(7)]
    report("Main window up, against a bare Qt Quick window", *map(statistics.median, zip(*turns)), "ms", "ratio <= 2.5")

    bare, _ = start("bare-window")
    client, _ = start("ilumerio-driver", "-u", "alice", "-p", PASSWORD)
    answer_seconds(client)
    answers = []
    wait_until(lambda: answers.append(timed_answer(client)) or signed_in(client), "the sign-in")
    for _ in range(200):
        answers.append(timed_answer(client))
        time.sleep(0.01)
    longest = max(answers)
    # A long hold is our work or the machine's load; the scheduler tells which.
    print("The longest answer, %.1f ms: the UI thread ran %.1f ms, and waited %.1f ms for a processor"
          % tuple(seconds * 1000 for seconds in longest), file=sys.stderr)
    report("Longest hold of the UI thread in signing in, against none", longest[0] * 1000, min(answers)[0] * 1000, "ms",
           "ours < 50")

    before = [processor_seconds(process) for process in (client, bare)]
    time.sleep(IDLE_SECONDS)
    used = [processor_seconds(process) - earlier for process, earlier in zip((client, bare), before)]
    report("Signed in and idle: memory, against the bare window", *map(resident_megabytes, (client, bare)), "MB", "ours < 120")
    report("Signed in and idle: processor", *(seconds / IDLE_SECONDS * 100 for seconds in used), "%", "ours < 1")

    client.stop()
    host.start(sys.executable, "-c", STALLED_SCRIPT_SERVER, str(SCRIPT_PORT))
    time.sleep(0.5)
    client = host.start(program("ilumerio-driver"), "-u", "alice", "-p", PASSWORD,
                        env={"http_proxy": f"pac+http://127.0.0.1:{SCRIPT_PORT}/proxy.pac"})
    answer_seconds(client)
    answers = []
    wait_until(lambda: answers.append(timed_answer(client)) or signed_in(client), "the sign-in past a stalled script")
    report("Longest UI hold in signing in past a stalled proxy script",
           max(answers)[0] * 1000, min(answers)[0] * 1000, "ms", "ours < 50")
