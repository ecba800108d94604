"""A UDP proxy that delays, reorders, duplicates and drops, since the kernel's own netem may be missing."""

import heapq
import itertools
import random
import select
import socket
import threading
import time


class ImpairingProxy:
    """Passes datagrams that reach `address` to `target`, and the answers back to whoever sent last.

    Times are seconds in each direction, and the other values probabilities. They may be changed while it runs.
    `filter(data, forward)`, when set, drops the datagrams for which it is false.
    """

    def __init__(self, host, target, delay=0.0, jitter=0.0, loss=0.0, duplicate=0.0, reorder=0.0, port=0):
        self.delay, self.jitter, self.loss, self.duplicate, self.reorder = delay, jitter, loss, duplicate, reorder
        self.filter = None
        self._target = target
        self._client = None
        self._front, self._back = host.socket(port=port), host.socket()
        for end in self._front, self._back:
            end.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 22)
        self.address = self._front.getsockname()
        self.outer_address = self._back.getsockname()  # What `target` sees.
        self._random = random.Random(1)
        self._queue = []
        self._order = itertools.count()
        self._last_due = {}
        self._stopping = False
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()
        host.rig.cleanup.callback(self.stop)

    def stop(self):
        self._stopping = True
        self._thread.join()

    def _run(self):
        while not self._stopping:
            wait = min(0.05, max(0, self._queue[0][0] - time.monotonic())) if self._queue else 0.05
            for end in select.select([self._front, self._back], [], [], wait)[0]:
                self._receive(end)
            while self._queue and self._queue[0][0] <= time.monotonic():
                _, _, end, data, destination = heapq.heappop(self._queue)
                end.sendto(data, destination)

    def _receive(self, end):
        data, source = end.recvfrom(65536)
        forward = end is self._front
        if forward:
            self._client = source
        if self._random.random() < self.loss or (self.filter and not self.filter(data, forward)) or not self._client:
            return
        # Jitter alone keeps the order, as a queue on a real path does.
        due = time.monotonic() + self.delay + self._random.uniform(0, self.jitter)
        due = self._last_due[forward] = max(due, self._last_due.get(forward, 0))
        if self._random.random() < self.reorder:
            due += 0.03
        way, destination = (self._back, self._target) if forward else (self._front, self._client)
        for _ in range(2 if self._random.random() < self.duplicate else 1):
            heapq.heappush(self._queue, (due, next(self._order), way, data, destination))
