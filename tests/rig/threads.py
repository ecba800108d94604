"""Threads of our programs as the kernel shows them: a descriptor that tells of a thread's end, and a hold on ends."""

import ctypes
import errno
import functools
import os
import platform
import select
import signal
import threading
import time

from .processes import wait_until

_libc = ctypes.CDLL(None, use_errno=True)
_libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
_libc.ptrace.restype = ctypes.c_long

PTRACE_CONT = 7
PTRACE_GETEVENTMSG = 0x4201
PTRACE_SEIZE = 0x4206
PTRACE_LISTEN = 0x4208
PTRACE_O_TRACECLONE = 0x08
PTRACE_O_TRACEEXIT = 0x40
PTRACE_EVENT_CLONE = 3
PTRACE_EVENT_EXIT = 6
PTRACE_EVENT_STOP = 128
WNOTHREAD = 0x20000000
WALL = 0x40000000
FUTEX_SYSCALL = {"x86_64": 202, "aarch64": 98}.get(platform.machine())
FUTEX_WAITS = (0, 9)  # FUTEX_WAIT and FUTEX_WAIT_BITSET, once the private and clock flags are masked off.
FUTEX_FLAGS = 0x180


def thread_descriptor(thread):
    """A descriptor of one thread, readable once it has ended; ProcessLookupError when it has ended already."""
    # O_EXCL is the kernel's PIDFD_THREAD here. A kernel that has it refuses a thread that has just ended as one
    # without it refuses the flag, which is why the wait asks first whether it is known.
    try:
        return os.pidfd_open(thread, os.O_EXCL)
    except OSError as error:
        if error.errno == errno.EINVAL:
            raise ProcessLookupError(error.errno, f"thread {thread} has ended") from error
        raise


@functools.cache
def threads_have_descriptors():
    """Whether the kernel gives a descriptor of a single thread, as Linux does from 6.9 on."""
    try:
        os.close(os.pidfd_open(threading.get_native_id(), os.O_EXCL))
    except (AttributeError, OSError):
        return False
    return True


class HeldEnds:
    """Holds each thread of process `pid` that bears one of `names` at its very end, alive and listed, until a wait is
    seen blocked on it: a descriptor of it open in this process, and the waiting thread in a system call. Then it lets
    the thread go. Once the wait has returned, `wait` fails for every thread with one of `names` that has not ended,
    held or not, and for each of `names` of which no thread was held until the wait was seen blocked on it.

        with HeldEnds(engine.process.pid, names) as ends:
            ...  # What starts the threads.
            ends.wait(engine.expect_sound_stopped)

    A held thread whose end another thread of the program waits for, by joining it, is let go at once: holding it would
    hold that one too, which the wait may come to first. Every other thread ends as it would.

    The kernel's tracing holds them: every thread of the program but its first is traced, with every thread that these
    start, and each stops at its end until it is let go. The first is left alone, since its stops would also be told to
    the rig's own wait for the process.
    """

    def __init__(self, pid, names):
        assert FUTEX_SYSCALL, f"a joining thread cannot be told apart on {platform.machine()}"
        self._pid = pid
        self._names = set(names)
        self._held = {}  # By thread: a descriptor of it, readable once it has ended.
        self._let_go = {}  # The same, for the threads held once and let go since.
        self._born_as = {}  # By thread started meanwhile: its starter's name, which it bears until it is named.
        self._waited_for = {}  # By thread that the wait was seen blocked on while it was held: its name.
        self._waiter = None
        self._outlived = []  # The threads with one of `names` that had not ended when the wait returned.
        self._failure = None
        self._held_at_end = []  # What was still held when the hold ended, with names: told with any failure.
        self._done = threading.Event()
        self._seized = threading.Event()
        self._tracer = threading.Thread(target=self._trace, name="held ends", daemon=True)

    def __enter__(self):
        self._tracer.start()
        try:
            self._seized.wait()
        except BaseException as raised:  # Interrupted: the tracer must end, or the threads it holds stay held.
            self.__exit__(type(raised), raised, None)
            raise
        if self._failure:
            raise self._failure
        return self

    def __exit__(self, _kind, raised, _trace):
        self._done.set()
        self._tracer.join()
        # The kernel lets the other traced threads go once the tracer's own thread has ended, a little after its join.
        wait_until(lambda: not os.path.exists(f"/proc/self/task/{self._tracer.native_id}"), "the tracer's end", 5)
        failure = raised or self._failure
        if failure and self._held_at_end:
            # Tells whether the hold itself held the program up: see `_joined`.
            failure.add_note(f"held at their ends until the hold ended: {self._held_at_end}")
        if self._failure and not raised:
            raise self._failure

    def wait(self, wait):
        """Runs `wait` on a thread of its own, letting each held thread go once `wait` is seen blocked on it, and
        checks what the wait left behind when it returned."""
        outcome = []
        waiter = threading.Thread(target=lambda: outcome.append(_outcome(wait)), name="wait under test")
        waiter.start()
        self._waiter = waiter  # Once started, or the tracer would take it for one that has returned.
        waiter.join()
        self._tracer.join()  # It ends once it has seen the wait return.
        if self._failure:
            raise self._failure
        if outcome[0]:
            raise outcome[0]
        assert not self._outlived, f"the wait returned before these threads ended: {self._outlived}"
        unseen = self._names - set(self._waited_for.values())
        assert not unseen, f"no thread named {sorted(unseen)} was held until the wait was blocked on it"

    def _trace(self):
        try:
            self._seize()
            self._seized.set()
            while not self._done.is_set():
                while self._serve_stop():
                    pass
                self._release()
                if self._waiter and not self._waiter.is_alive():
                    self._outlived = self._running()
                    break
                time.sleep(0.001)
        except BaseException as error:
            self._failure = error
        finally:
            self._seized.set()
            try:
                self._end_hold()
            except OSError as error:
                self._failure = self._failure or error

    def _end_hold(self):
        """Lets every held thread go, and reaps those let go: traced, each is left to this thread once it has ended."""
        self._held_at_end = sorted((thread, self._name(thread)) for thread in self._held)
        for thread in list(self._held):
            _ptrace(PTRACE_CONT, thread)
            self._let_go[thread] = self._held.pop(thread)
        for thread, descriptor in self._let_go.items():
            try:
                os.waitpid(thread, WALL)
            except ChildProcessError:
                pass  # Reaped already.
            os.close(descriptor)

    def _seize(self):
        seized = {self._pid}
        while threads := set(map(int, os.listdir(f"/proc/{self._pid}/task"))) - seized:
            for thread in threads:
                try:
                    _ptrace(PTRACE_SEIZE, thread, PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXIT)
                except OSError as error:
                    # Gone, or started by one seized already, and traced from its start.
                    if error.errno != errno.ESRCH and self._tracer_of(thread) != threading.get_native_id():
                        raise
            seized |= threads

    def _tracer_of(self, thread):
        for line in (_read(f"/proc/{self._pid}/task/{thread}/status") or "").splitlines():
            if line.startswith("TracerPid:"):
                return int(line.split()[1])
        return None

    def _serve_stop(self):
        """Serves one stop of a traced thread; false when none is waiting."""
        try:
            # Only this thread's tracees: it starts no process, and the rig's children stay the rig's to reap.
            thread, status = os.waitpid(-1, os.WNOHANG | WALL | WNOTHREAD)
        except ChildProcessError:
            return False
        if thread == 0:
            return False
        if not os.WIFSTOPPED(status):
            if (descriptor := self._let_go.pop(thread, None)) is not None:
                os.close(descriptor)
            return True  # Ended, and now gone from the list.
        stop, event = os.WSTOPSIG(status), status >> 16
        if event == PTRACE_EVENT_CLONE:
            child = ctypes.c_ulong()
            _ptrace(PTRACE_GETEVENTMSG, thread, ctypes.addressof(child))
            self._born_as[child.value] = self._name(thread)
            _ptrace(PTRACE_CONT, thread)
        elif event == PTRACE_EVENT_EXIT:
            # A thread that its starter names may end before it is named.
            if self._holds(thread):
                self._held[thread] = thread_descriptor(thread)
            else:
                _ptrace(PTRACE_CONT, thread)
        elif event == PTRACE_EVENT_STOP:
            # A new thread's first stop, or a stop of the whole program, which it keeps until it is continued.
            _ptrace(PTRACE_CONT if stop == signal.SIGTRAP else PTRACE_LISTEN, thread)
        else:
            _ptrace(PTRACE_CONT, thread, stop)  # A signal, delivered as it came.
        return True

    def _running(self):
        """The threads with one of `names` that have not ended, held or not, with their names. Until they are reaped,
        those let go that have ended are still listed."""
        running = []
        for thread in map(int, os.listdir(f"/proc/{self._pid}/task")):
            name = self._name(thread)
            if name in self._names and not (thread in self._let_go and _readable(self._let_go[thread])):
                running.append((thread, name))
        return sorted(running)

    def _holds(self, thread):
        name = self._name(thread)
        return name in self._names or name == self._born_as.get(thread)

    def _name(self, thread):
        return _read(f"/proc/{self._pid}/task/{thread}/comm")

    def _release(self):
        if not self._held:
            return
        blocked = self._blocked_on() if self._waiter else set()
        joined = self._joined()
        for thread in list(self._held):
            if thread in blocked:
                self._waited_for[thread] = self._name(thread)
            elif thread not in joined and self._holds(thread):
                continue
            _ptrace(PTRACE_CONT, thread)
            self._let_go[thread] = self._held.pop(thread)

    def _blocked_on(self):
        """The threads of which the wait holds a descriptor, while it is in a system call."""
        if _read(f"/proc/self/task/{self._waiter.native_id}/syscall") in (None, "running"):
            return set()
        own = {*self._held.values(), *self._let_go.values()}
        threads = set()
        for descriptor in os.listdir("/proc/self/fd"):
            try:
                if int(descriptor) in own or os.readlink(f"/proc/self/fd/{descriptor}") != "anon_inode:[pidfd]":
                    continue
            except FileNotFoundError:
                continue
            for line in (_read(f"/proc/self/fdinfo/{descriptor}") or "").splitlines():
                if line.startswith("Pid:"):
                    threads.add(int(line.split()[1]))
        return threads

    def _joined(self):
        """The held threads that another thread of the program joins: it waits on the word in the held thread's stack
        that the kernel clears at the thread's end, for as long as the word holds the thread's id."""
        # Glibc keeps that word in the thread's descriptor, at the top of the mapping that holds the thread's stack
        # pointer. A join by other means, or a C library that keeps the word elsewhere, goes unseen: the held thread then
        # holds up its joiner, and what waits for that one fails at its patience, with the threads held in a note.
        stacks = {}
        for thread in self._held:
            call = (_read(f"/proc/{self._pid}/task/{thread}/syscall") or "").split()
            if len(call) >= 3 and (stack := _mapping(self._pid, int(call[-2], 16))):
                stacks[thread] = stack
        joined = set()
        for other in os.listdir(f"/proc/{self._pid}/task"):
            call = (_read(f"/proc/{self._pid}/task/{other}/syscall") or "").split()
            if len(call) < 4 or call[0] != str(FUTEX_SYSCALL) or int(call[2], 16) & ~FUTEX_FLAGS not in FUTEX_WAITS:
                continue
            word, value = int(call[1], 16), int(call[3], 16)
            if value in stacks and stacks[value][0] <= word < stacks[value][1]:
                joined.add(value)
        return joined


def _ptrace(request, thread, data=0):
    if _libc.ptrace(request, thread, None, ctypes.c_void_p(data)) == -1:
        code = ctypes.get_errno()
        raise OSError(code, f"tracing thread {thread} ({request:#x}): {os.strerror(code)}")


def _read(path):
    try:
        with open(path) as file:
            return file.read().strip()
    except (FileNotFoundError, ProcessLookupError):
        return None  # Ended.


def _readable(descriptor):
    return bool(select.select([descriptor], [], [], 0)[0])


def _mapping(pid, address):
    """The bounds of the mapping of process `pid` that holds `address`; None when none does."""
    for line in (_read(f"/proc/{pid}/maps") or "").splitlines():
        start, end = (int(bound, 16) for bound in line.split()[0].split("-"))
        if start <= address < end:
            return start, end
    return None


def _outcome(call):
    """What `call` raised; None when it returned."""
    try:
        call()
    except BaseException as error:
        return error
    return None
