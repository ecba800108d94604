import re
import statistics
import socket
import threading
import time
from pathlib import Path

from compare import fresh_rig, report
from rig.activity import FILE, PORT, start_activity
from rig.proxy import ImpairingProxy

SIZE = 50 << 20
SMALL_SIZE = 10 << 20
WINDOW = 262144
KEY = "0123456789abcdef"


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


def blowfish_seconds(sender, size):
    """The cipher alone on the file: enciphered by one process and deciphered by another at the same time, as the
    two ends do. The programs' start, timed on an empty file, is taken off."""
    cipher = f"openssl enc -bf-cbc -nopad -K {KEY.encode().hex()} -iv {bytes(8).hex()} -provider legacy -provider default"

    (sender.folder / "empty").write_bytes(b"")

    def seconds(name, count):
        start = time.perf_counter()
        sender.run("sh", "-c", f"{cipher} -in {name} | {cipher} -d | cmp -n {count} - source")
        return time.perf_counter() - start

    return (statistics.median(seconds("source", size) for _ in range(3))
            - statistics.median(seconds("empty", 0) for _ in range(5)))


def peak_mebibytes(*processes):
    """The most memory that the processes have held together, as the kernel counts it."""
    statuses = [Path(f"/proc/{process.pid}/status").read_text() for process in processes]
    return sum(int(re.search(r"VmHWM:\s+(\d+) kB", status)[1]) for status in statuses) / 1024


def transfer(size, loss=0, round_trip=0.0, references=lambda sender, receiver: ()):
    """A keyed transfer in a rig of its own: its seconds, the peak memory of both ends, and the `references`."""
    with fresh_rig() as rig:
        sender, receiver = rig.host("sender"), rig.host("receiver")
        (sender.folder / "source").write_bytes(bytes(size))
        there, back = (sender.address, PORT), (receiver.address, PORT)
        if loss:
            receiver.lose(loss)
        if round_trip:
            proxy = ImpairingProxy(rig.host("path"), there, delay=round_trip / 2, jitter=0.001)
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
        return seconds, peak_mebibytes(sending, receiving), *references(sender, receiver)


def by_turns(measure, turns=3):
    """The median of each figure that `measure` gives, measured that many times: since ours and the references are
    taken in turns, the load of the machine weighs on them alike."""
    return [statistics.median(figures) for figures in zip(*(measure() for _ in range(turns)))]


seconds, memory, tcp, blowfish = by_turns(lambda: transfer(SIZE, references=lambda sender, receiver: (
    tcp_seconds(sender, receiver, SIZE), blowfish_seconds(sender, SIZE))))
report("50 MiB on a local link, against TCP", seconds, tcp, "s", "ours <= 10 s")
report("50 MiB on a local link, against bare Blowfish-CBC", seconds, blowfish, "s", "ratio <= 1.5")
_, small_memory = transfer(SMALL_SIZE)
report("peak memory of both ends, 50 MiB against 10 MiB", memory, small_memory, "MiB", "ratio <= 1.1")
# The proxy carries only UDP, so there the reference is what one window for each round trip allows.
report("50 MiB at 50 ms round trip, against the window's limit", transfer(SIZE, round_trip=0.05)[0],
       SIZE / WINDOW * 0.05, "s", "ours <= 30 s")
seconds, _, tcp = transfer(SIZE, loss=1, references=lambda sender, receiver: (tcp_seconds(sender, receiver, SIZE),))
report("50 MiB with 1% loss, against TCP", seconds, tcp, "s", "ours <= 10 s")
