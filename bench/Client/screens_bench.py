"""The real screens: scrolling a long contact list, and opening a window."""

import sqlite3
import statistics
import time

from compare import fresh_rig, report
from rig import wait_until
from rig.desktop import Desktop
from rig.service import Service
from rig.web import WebUser

CONTACTS = 1000


def answer_milliseconds(driver):
    """The driver answers on its UI thread, which also draws: no frame takes longer than the slowest answer."""
    start = time.perf_counter()
    driver.send("CLOCK\t0")
    driver.expect("^CLOCK")
    return (time.perf_counter() - start) * 1000


def longest_hold(driver, running):
    answers = []
    while running():
        answers.append(answer_milliseconds(driver))
        time.sleep(0.002)
    return max(answers)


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

    idle = longest_hold(alice.process, alice.host.start("sleep", 3).running)
    wheel = alice.display.start("xdotool", "click", "--repeat", 400, "--delay", 16, 5)
    report("Longest frame in scrolling 1,000 contacts, against idle", longest_hold(alice.process, wheel.running), idle,
           "ms", "ours < 33")
    assert not alice.main.shows("user0003")

    def open_call_log():
        alice.main.point("Calls")
        time.sleep(0.5)  # Or this click and the last would be a double click.
        start = time.perf_counter()
        alice.display.xdotool("click", "--delay", 0, 1)
        wait_until(lambda: alice.screen("CALLLOGS"), "the window", interval=0.005)
        answer_milliseconds(alice.process)
        elapsed = (time.perf_counter() - start) * 1000
        window = alice.window("CALLLOGS")
        window.close()
        window.wait_closed()
        return elapsed

    alice.go("Inbox")
    first, *later = (open_call_log() for _ in range(6))
    report("Opening a window for the first time, against again", first, statistics.median(later), "ms", "ours < 150")
