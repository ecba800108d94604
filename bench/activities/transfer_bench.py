import socket
import threading
import time

from compare import fresh_rig, report
from rig.activity import FILE, PORT, start_activity
from rig.proxy import ImpairingProxy

SIZE = 50 << 20
WINDOW = 262144


def tcp_seconds(sender, receiver):
    server = receiver.socket(socket.SOCK_STREAM)
    server.listen()
    client = sender.socket(socket.SOCK_STREAM)
    client.connect(server.getsockname())
    start = time.perf_counter()
    threading.Thread(target=client.sendall, args=(bytes(SIZE),)).start()
    with server.accept()[0] as connection:
        connection.makefile("rb").read(SIZE)
    return time.perf_counter() - start


def measure(name, goal, loss=0, round_trip=0.0):
    with fresh_rig() as rig:
        sender, receiver = rig.host("sender"), rig.host("receiver")
        (sender.folder / "source").write_bytes(bytes(SIZE))
        there, back = (sender.address, PORT), (receiver.address, PORT)
        if loss:
            receiver.lose(loss)
        if round_trip:
            proxy = ImpairingProxy(rig.host("path"), there, delay=round_trip / 2, jitter=0.001)
            there, back = proxy.address, proxy.outer_address
        start_activity(sender, "send", FILE, back, "source", key="0123456789abcdef")
        sender.wait_for_port(PORT, "udp")
        start = time.perf_counter()
        start_activity(receiver, "receive", FILE, there, "target", key="0123456789abcdef").expect("^18 ", timeout=900)
        ours = time.perf_counter() - start
        # The proxy carries only UDP, so there the reference is what one window for each round trip allows.
        report(name, ours, SIZE / WINDOW * round_trip or tcp_seconds(sender, receiver), "s", goal)


measure("50 MiB on a local link, against TCP", "ours <= 10 s")
measure("50 MiB at 50 ms round trip, against the window's limit", "ours <= 30 s", round_trip=0.05)
measure("50 MiB with 1% loss, against TCP", "none", loss=1)
