import time

import numpy as np

from compare import fresh_rig, report
from rig import program
from rig.activity import PORT, VIDEO, start_activity
from rig.films import make_film, make_recording
from rig.sound import RATE


def seconds(action):
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


def best(*actions, runs=3):
    """The least time of each action over some runs, which leaves out what other processes took. The actions take
    turns, so that a change in what else the machine does touches them alike."""
    return [min(times) for times in zip(*([seconds(action) for action in actions] for _ in range(runs)))]


with fresh_rig() as rig:
    host, sender = rig.host("player"), rig.host("sender")
    probe = host.start(program("film-probe"))

    make_recording(host, np.random.default_rng(1).integers(-3000, 3000, 60 * RATE, np.int16), 60)
    for part, size in (0, "176x144"), (1, "352x288"):
        host.run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", f"color=s={size}:r=10:d=60", "-g", 5, "-c:v", "h263", f"{part}.avi")
    mix = "[1]scale=176:144[b];[0][b]vstack,scale=320:240,fps=20"

    def export(length):
        return lambda: host.run("ffmpeg", "-y", "-v", "error", "-i", "0.avi", "-i", "1.avi", "-i", "call.wav",
                                "-filter_complex", mix, "-c:v", "wmv2", "-b:v", "100k", "-b:a", "32k", "-t", length,
                                "reference.wmv")

    # Its start-up is what the first half minute takes beyond half the whole.
    ours, half, whole = best(lambda: (probe.send("export"), probe.expect("exported 1")), export(30), export(60))
    report("Export of a minute, against ffmpeg without its start-up", ours, 2 * (whole - half), "s", "ratio <= 1.5")

    make_film(sender, "film.avi", 10)
    start_activity(sender, "send", VIDEO, (host.address, PORT), "film.avi")
    sender.wait_for_port(PORT, "udp")
    ours = seconds(lambda: (probe.send(f"receive {host.address}:{PORT} {sender.address}:{PORT}"), probe.expect("^picture")))
    # Its start-up takes most of its time, and varies by more than the rest.
    reference, start_up = best(lambda: sender.run("ffmpeg", "-v", "error", "-i", "film.avi", "-frames:v", 1, "-f", "null", "-"),
                               lambda: sender.run("ffmpeg", "-v", "error", "-version"), runs=9)
    report("First picture of a peer's film, against ffmpeg on the file without its start-up", ours * 1000,
           (reference - start_up) * 1000, "ms", "ours <= 300 ms")
