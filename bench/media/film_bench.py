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


with fresh_rig() as rig:
    host, sender = rig.host("player"), rig.host("sender")
    probe = host.start(program("film-probe"))

    make_recording(host, np.random.default_rng(1).integers(-3000, 3000, 60 * RATE, np.int16), 60)
    for part, size in (0, "176x144"), (1, "352x288"):
        host.run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", f"color=s={size}:r=10:d=60", "-g", 5, "-c:v", "h263", f"{part}.avi")
    mix = "[1]scale=176:144[b];[0][b]vstack,scale=320:240,fps=20"
    report("Export of a minute, against ffmpeg", seconds(lambda: (probe.send("export"), probe.expect("exported 1"))),
           seconds(lambda: host.run("ffmpeg", "-v", "error", "-i", "0.avi", "-i", "1.avi", "-i", "call.wav", "-filter_complex", mix,
                                    "-c:v", "wmv2", "-b:v", "100k", "-b:a", "32k", "reference.wmv")), "s", "ratio <= 1.5")

    make_film(sender, "film.avi", 10)
    start_activity(sender, "send", VIDEO, (host.address, PORT), "film.avi")
    sender.wait_for_port(PORT, "udp")
    ours = seconds(lambda: (probe.send(f"receive {host.address}:{PORT} {sender.address}:{PORT}"), probe.expect("^picture")))
    reference = seconds(lambda: sender.run("ffmpeg", "-v", "error", "-i", "film.avi", "-frames:v", 1, "-f", "null", "-"))
    report("First picture of a peer's film, against ffmpeg on the file", ours * 1000, reference * 1000, "ms", "ours <= 300 ms")
