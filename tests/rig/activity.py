"""One end of a transfer, album share or stream, run by activity-probe."""

from .processes import program, wait_until

FILE, AUDIO, VIDEO, ALBUM = 2, 4, 5, 6
PORT = 5000


def start_activity(host, role, kind, peer, *paths, key="", relay_header=b""):
    """`role` is "send" or "receive", and `peer` an (address, port). The `Process` prints "CODE PROGRESS CHANNEL"."""
    return host.start(program("activity-probe"), role, kind, f"{host.address}:{PORT}", "%s:%d" % peer, key,
                      relay_header.hex(), *paths)


def codes(process):
    """The reports so far, without those of progress."""
    return [code for line in process.lines if (code := int(line.split()[0])) != 19]


def hurry_until(process, code, step=1000):
    """Advances the process's clock by `step` milliseconds at a time until it has reported `code`."""
    wait_until(lambda: code in codes(process) or process.send(str(step)), f"report {code}")
