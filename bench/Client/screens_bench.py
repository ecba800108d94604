"""The real screens: scrolling a long contact list, and opening a window."""

import sqlite3
import statistics
import time

from compare import fresh_rig, report
from rig.desktop import Desktop
from rig.service import Service
from rig.web import WebUser
from ui_waits import longest_wait

CONTACTS = 1000


with fresh_rig() as rig:
    service = Service(rig.host("service"))
    WebUser(service, service.host, "alice")
    with sqlite3.connect(next(service.data.glob("*.db"))) as database:
        for login in (f"user{number:04}" for number in range(CONTACTS)):
            database.execute("INSERT INTO users (sipId, displayName, passwordHash, aid) VALUES (?1, ?1, '', ?1)", [login])
            database.execute("INSERT INTO relations VALUES ('alice', ?1, 'Active'), (?1, 'alice', 'Active')", [login])
    alice = Desktop(rig.host("alice"), service, sound=False).start_signed_in()
    alice.main.point("user0003")
    time.sleep(15)  # The pictures are fetched, and the contacts greeted.

    idle = longest_wait(alice.process, alice.host.start("sleep", 3).running)
    wheel = alice.display.start("xdotool", "click", "--repeat", 400, "--delay", 16, 5)
    report("Longest frame in scrolling 1,000 contacts, against idle", longest_wait(alice.process, wheel.running), idle,
           "ms", "ours < 33")
    assert not alice.main.shows("user0003")

    def open_call_log():
        """From just before the click is sent to the call log's first frame, on the driver's clock.

        The line carries the monotonic clock's reading, and the click follows it without waiting for an answer, so the
        click's wait for the UI thread is counted and this bench's own waits are not; only the click's delivery is."""
        alice.main.point("Calls")
        time.sleep(0.5)  # Or this click and the last would be a double click.
        alice.process.send(f"WATCH\tCALLLOGS\t{time.monotonic_ns()}")
        alice.display.xdotool("click", "--delay", 0, 1)
        alice.process.expect("^WATCH\tCALLLOGS\t")
        elapsed = int(alice.process.expect("^WATCHED\tCALLLOGS\t(\\d+)$")[1]) / 1e6
        window = alice.window("CALLLOGS")
        window.close()
        window.wait_closed()
        return elapsed

    alice.go("Inbox")
    first, *later = (open_call_log() for _ in range(6))
    report("Opening a window for the first time, against again", first, statistics.median(later), "ms", "ours < 150")
