"""Child processes whose output a test can wait for."""

import os
import re
import signal
import subprocess
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("ILUMERIO_BUILD", ROOT / "build")).resolve()
PATIENCE = 45  # Seconds. Generous, since it only runs out when a test fails.
SANITIZER_REPORT = re.compile(r"(ERROR|WARNING): \w+Sanitizer|: runtime error: ")


def program(name):
    """The path of one of our own programs."""
    path = BUILD / "bin" / name
    assert path.exists(), f"{path} is not built"
    return path


def wait_until(condition, what="a condition", timeout=PATIENCE, interval=0.02):
    """Returns the first true value of `condition()`."""
    deadline = time.monotonic() + timeout
    while not (value := condition()):
        assert time.monotonic() < deadline, f"waited {timeout} s in vain for {what}"
        time.sleep(interval)
    return value


class Process:
    """A running program. Standard output is collected in `lines`, and standard error in the file `log`."""

    def __init__(self, command, log, **options):
        self.log = log
        self.lines = []
        self._taken = set()
        self._untaken_from = 0  # Lines before it have been taken or forgotten, and searches skip them.
        self._looked = {}  # By key: every line up to there that is not taken has been tried and refused.
        self._changed = threading.Condition()
        self._ended = False
        with open(log, "wb") as errors:
            self._child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors,
                                           start_new_session=True, **options)
        self.pid = self._child.pid
        threading.Thread(target=self._collect, daemon=True).start()

    def _collect(self):
        for line in self._child.stdout:
            with self._changed:
                self.lines.append(line.decode(errors="replace").rstrip("\r\n"))
                self._changed.notify_all()
        with self._changed:
            self._ended = True
            self._changed.notify_all()

    def send(self, line):
        self._child.stdin.write(line.encode() + b"\n")
        self._child.stdin.flush()

    def close_input(self):
        self._child.stdin.close()

    def take(self, test, what="a line", timeout=PATIENCE, key=None):
        """Waits for the first line, not taken before, for which `test` gives a true value, and returns that value.

        A `key` says that `test` gives the same verdict on a line whenever it is asked, as every test with that key
        does: the lines that such a test has refused are not tried again.
        """
        deadline = time.monotonic() + timeout
        with self._changed:
            index = max(self._untaken_from, self._looked.get(key, 0) if key is not None else 0)
            while True:
                for index in range(index, len(self.lines)):
                    if index not in self._taken and (value := test(self.lines[index])):
                        self._took(index)
                        if key is not None:
                            self._looked[key] = index + 1
                        return value
                index = len(self.lines)
                if key is not None:
                    self._looked[key] = index
                assert not self._ended, f"{self.log.stem} ended without {what}"
                assert self._changed.wait(deadline - time.monotonic()), f"{self.log.stem}: no {what} in {timeout} s"

    def _took(self, index):
        self._taken.add(index)
        while self._untaken_from in self._taken:
            self._taken.remove(self._untaken_from)
            self._untaken_from += 1

    def expect(self, pattern, timeout=PATIENCE):
        """`take` for a regular expression; returns the match."""
        return self.take(re.compile(pattern).search, f"line like {pattern!r}", timeout, key=("pattern", pattern))

    def forget(self):
        """Makes `take` and `expect` pass over everything printed so far."""
        with self._changed:
            self._taken.clear()
            self._looked.clear()
            self._untaken_from = len(self.lines)

    def errors(self):
        return self.log.read_text(errors="replace")

    def running(self):
        return self._child.poll() is None

    def signal(self, number):
        self._child.send_signal(number)

    def wait(self, timeout=PATIENCE):
        """Returns the exit status, once all the output is in `lines`."""
        status = self._child.wait(timeout)
        with self._changed:
            self._changed.wait_for(lambda: self._ended, 5)
        return status

    def stop(self, timeout=10):
        """Asks the process to end, then kills what is left of it and its children. Returns the exit status."""
        if self._child.returncode is None:
            self._child.terminate()
            try:
                self._child.wait(timeout)
            except subprocess.TimeoutExpired:
                pass
            self.kill()
        return self._child.returncode

    def kill(self):
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self._child.wait()
