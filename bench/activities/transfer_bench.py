import collections
import heapq
import os
import re
import select
import socket
import statistics
import struct
import threading
import time
from pathlib import Path

from compare import fresh_rig, report
from rig import program
from rig.activity import FILE, PORT, start_activity
from rig.processes import PATIENCE
from rig.proxy import ImpairingProxy

SIZE = 50 << 20
SMALL_SIZE = 10 << 20
WINDOW = 262144
KEY = "0123456789abcdef"
# As our connections have them: the most bytes beyond the receiver's read position, a segment's payload, the RTP form's
# and the protocol's headers, the acknowledgement's delay and the segments that make it due at once, the bounds of the
# retransmission time-out, and the least that our time-out keeps over the smoothed round trip.
LIMIT, SEGMENT, RTP_HEADER, HEADER = WINDOW - 1, 1400, 16, 16
ACKNOWLEDGEMENT_DELAY, SEGMENTS_PER_ACKNOWLEDGEMENT = 0.025, 2
SHORTEST_TIMEOUT, LONGEST_TIMEOUT = 0.04, 16.0
TIMEOUT_MARGIN = 0.03
# The distant transfer's path: its round trip, and the most that the proxy adds to a datagram's delay each way.
ROUND_TRIP, JITTER = 0.05, 0.001


def tcp_seconds(sender, receiver, size):
    server = receiver.socket(socket.SOCK_STREAM)
    server.listen()
    client = sender.socket(socket.SOCK_STREAM)
    client.connect(server.getsockname())
    start = time.perf_counter()
    threading.Thread(target=client.sendall, args=(bytes(size),)).start()
    with server.accept()[0] as connection:
        connection.makefile("rb").read(size)
    return time.perf_counter() - start


def blowfish_seconds(sender):
    """The bare cipher on the same bytes in the ends' pipeline of threads, timed by itself: two processes, each in a
    session of its own as our ends are, with a pipe of a window's room for the network. One reads the file and
    enciphers each segment's datagram as our sender does, the other deciphers each and writes and syncs the file as our
    receiver does. The openssl pipeline that stood here before handed 8 KiB at a time between three processes that
    shared this script's session, and beside busy loops waited for processors far longer than it worked."""
    seconds = float(sender.run(program("bare-link"), "source", "bare-target").stdout)
    (sender.folder / "bare-target").unlink()
    return seconds


def datagram_size(payload):
    """What a segment of that payload is on the wire: its headers and payload, padded to whole cipher blocks."""
    return RTP_HEADER + (HEADER + payload + 7) // 8 * 8


def bare_receiver(receiving, to_sender, size, done):
    """Takes `size` bytes of segments in any order and acknowledges them as our receiving connection does: at once
    for every second segment, or when what was read since the last acknowledgement passes a quarter of the window,
    else after the delay. Bytes are read as soon as they are in order. Writes the time that it had them all to `done`.
    """
    acknowledged, told, owed, acknowledge_at, early = 0, 0, 0, None, {}
    acknowledgement = bytearray(datagram_size(0))
    buffer = bytearray(2048)
    while acknowledged < size:
        receiving.settimeout(max(acknowledge_at - time.perf_counter(), 0) if acknowledge_at else PATIENCE)
        try:
            count = receiving.recv_into(buffer)
            position, length = struct.unpack_from(">QI", buffer)
            if count == datagram_size(length):
                owed += 1
                if position == acknowledged:
                    acknowledged += length
                    while acknowledged in early:
                        acknowledged += early.pop(acknowledged)
                elif acknowledged < position and position + length <= acknowledged + LIMIT:
                    early.setdefault(position, length)
        except (TimeoutError, BlockingIOError):  # The latter for a time-out of 0, when the delay was already over.
            if not acknowledge_at:
                raise
            owed = SEGMENTS_PER_ACKNOWLEDGEMENT  # The delay is over.
        if owed >= SEGMENTS_PER_ACKNOWLEDGEMENT or acknowledged - told > WINDOW // 4:
            struct.pack_into(">QQ", acknowledgement, 0, acknowledged, acknowledged + LIMIT)
            receiving.sendto(acknowledgement, to_sender)
            owed, told, acknowledge_at = 0, acknowledged, None
        elif owed and not acknowledge_at:
            acknowledge_at = time.perf_counter() + ACKNOWLEDGEMENT_DELAY
    os.write(done, struct.pack("d", time.perf_counter()))


class BareSegment:
    __slots__ = "position", "length", "sends", "sent_at", "due"

    def __init__(self, position, length):
        self.position, self.length, self.sends = position, length, 0


def bare_seconds(sender, receiver, size, path=None, margin=0.0):
    """Seconds for bare UDP sockets of the two hosts to carry `size` bytes in datagrams of our size, under our
    connection's rules and through whatever the hosts' links do to them, with no cipher and no file; by way of a proxy
    on `path` with our transfers' delay when one is given.

    The sender keeps segments in flight up to its allowance and up to the limit that the receiver gives it; the
    allowance grows by one segment with each acknowledgement of new data. A segment is sent again only when its own
    time-out ends: the smoothed round trip and three times its deviation, from 40 ms to 16 s, as any peer of ours
    may have it, or with at least `margin` over the smoothed round trip in place of the deviations, as ours has it. The
    first segment of a run of time-outs doubles the smoothed round trip and halves the allowance.
    """
    sending, receiving = sender.socket(), receiver.socket()
    for end in sending, receiving:
        end.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, WINDOW)
    to_receiver, to_sender = receiving.getsockname(), sending.getsockname()
    if path:
        proxy = ImpairingProxy(path, to_receiver, delay=ROUND_TRIP / 2, jitter=JITTER)
        to_receiver, to_sender = proxy.address, proxy.outer_address
    finished, done = os.pipe()
    child = os.fork()
    if child == 0:
        try:
            bare_receiver(receiving, to_sender, size, done)
        finally:
            os._exit(0)
    os.close(done)
    in_flight, by_end, dues = collections.deque(), {}, []  # dues: a heap of (due, position, segment)
    sent, acknowledged, limit, allowance = 0, 0, LIMIT, 1
    smoothed, deviation = 0.1, 0.0
    datagram, acknowledgement = bytearray(datagram_size(SEGMENT)), bytearray(2048)

    def timeout():
        return min(max(smoothed + max(3 * deviation, margin), SHORTEST_TIMEOUT), LONGEST_TIMEOUT)

    def send(segment):
        struct.pack_into(">QI", datagram, 0, segment.position, segment.length)
        sending.sendto(memoryview(datagram)[:datagram_size(segment.length)], to_receiver)
        segment.sends += 1
        segment.sent_at = time.perf_counter()
        segment.due = segment.sent_at + timeout()
        heapq.heappush(dues, (segment.due, segment.position, segment))

    start = time.perf_counter()
    sending.setblocking(False)
    while True:
        while len(in_flight) < allowance and sent < min(size, limit):
            segment = BareSegment(sent, min(SEGMENT, size - sent, limit - sent))
            in_flight.append(segment)
            by_end[sent + segment.length] = segment
            send(segment)
            sent += segment.length
        # Forgets the time-outs of acknowledged segments and the earlier ones of segments sent again.
        while dues and (dues[0][2].position < acknowledged or dues[0][0] != dues[0][2].due):
            heapq.heappop(dues)
        wait = max(dues[0][0] - time.perf_counter(), 0) if dues else PATIENCE
        readable, _, _ = select.select([sending, finished], [], [], wait)
        if finished in readable:
            break
        for _ in range(32 if readable else 0):
            try:
                sending.recv_into(acknowledgement)
            except BlockingIOError:
                break
            position, peer_limit = struct.unpack_from(">QQ", acknowledgement)
            limit = max(limit, peer_limit)
            if acknowledged < position <= sent:
                allowance, acknowledged = allowance + 1, position
                now = time.perf_counter()
                while in_flight and in_flight[0].position + in_flight[0].length <= acknowledged:
                    segment = in_flight.popleft()
                    del by_end[segment.position + segment.length]
                    if segment.sends == 1:
                        error = now - segment.sent_at - smoothed
                        smoothed += error / 8
                        deviation += (abs(error) - deviation) / 4
        now, late = time.perf_counter(), []
        while dues and dues[0][0] <= now:
            _, _, segment = heapq.heappop(dues)
            if segment.position >= acknowledged and segment.due <= now:
                late.append(segment)
        if not readable and not late and not dues:
            raise TimeoutError("the bare receiver went silent")
        for segment in sorted(late, key=lambda segment: segment.position):
            previous = by_end.get(segment.position)
            if not previous or previous.sends != segment.sends + 1:
                smoothed = min(2 * smoothed, LONGEST_TIMEOUT)
                allowance = (allowance + 1) // 2
            send(segment)
    ended = struct.unpack("d", os.read(finished, 8))[0]
    os.close(finished)
    os.waitpid(child, 0)
    return ended - start


def peak_mebibytes(*processes):
    """The most memory that the processes have held together, as the kernel counts it."""
    statuses = [Path(f"/proc/{process.pid}/status").read_text() for process in processes]
    return sum(int(re.search(r"VmHWM:\s+(\d+) kB", status)[1]) for status in statuses) / 1024


def transfer(size, loss=0, distant=False, references=lambda sender, receiver, path: ()):
    """A keyed transfer in a rig of its own: its seconds, the peak memory of both ends, and the `references`, which
    are given the host of the path's proxy when the transfer is `distant`."""
    with fresh_rig() as rig:
        sender, receiver = rig.host("sender"), rig.host("receiver")
        (sender.folder / "source").write_bytes(bytes(size))
        there, back = (sender.address, PORT), (receiver.address, PORT)
        path = rig.host("path") if distant else None
        if loss:
            receiver.lose(loss)
        if distant:
            proxy = ImpairingProxy(path, there, delay=ROUND_TRIP / 2, jitter=JITTER)
            there, back = proxy.address, proxy.outer_address
        sending = start_activity(sender, "send", FILE, back, "source", key=KEY)
        sender.wait_for_port(PORT, "udp")
        receiving = start_activity(receiver, "receive", FILE, there, "target", key=KEY)
        # From the connection, which the sender reports just before the file's first byte: a client that receives
        # has been running long before.
        sending.expect("^13 ", timeout=30)
        start = time.perf_counter()
        receiving.expect("^18 ", timeout=900)
        seconds = time.perf_counter() - start
        sending.expect("^15 ")
        return seconds, peak_mebibytes(sending, receiving), *references(sender, receiver, path)


def by_turns(measure, turns=3):
    """The median of each figure that `measure` gives, measured that many times: since ours and the references are
    taken in turns, the load of the machine weighs on them alike."""
    return [statistics.median(figures) for figures in zip(*(measure() for _ in range(turns)))]


seconds, memory, tcp, blowfish = by_turns(lambda: transfer(SIZE, references=lambda sender, receiver, _: (
    tcp_seconds(sender, receiver, SIZE), blowfish_seconds(sender))))
report("50 MiB on a local link, against TCP", seconds, tcp, "s", "ours <= 10 s")
report("50 MiB on a local link, against bare Blowfish-CBC", seconds, blowfish, "s", "ratio <= 1.5")
_, small_memory = transfer(SMALL_SIZE)
report("peak memory of both ends, 50 MiB against 10 MiB", memory, small_memory, "MiB", "ratio <= 1.1")
# The proxy carries only UDP: the reference is the bare sockets through the same proxy. With the protocol's own
# time-out, a lone segment's delayed acknowledgement outlasts the round trip and its deviations there, and the bare
# sender sent a segment in four again for nothing; ours keeps a margin over the round trip for that, and so does this.
seconds, _, bare = by_turns(lambda: transfer(SIZE, distant=True, references=lambda sender, receiver, path: (
    bare_seconds(sender, receiver, SIZE, path, TIMEOUT_MARGIN),)))
report("50 MiB at 50 ms round trip, against bare sockets under our time-out", seconds, bare, "s", "ratio <= 1.5")
seconds, _, bare = by_turns(lambda: transfer(SIZE, loss=1, references=lambda sender, receiver, _: (
    bare_seconds(sender, receiver, SIZE),)))
report("50 MiB with 1% loss, against bare sockets under the protocol's rules", seconds, bare, "s", "ratio <= 1.5")
