import ctypes
import resource
import time

import numpy as np

from compare import fresh_rig, report
from rig import program
from rig.activity import PORT, VIDEO, start_activity
from rig.films import make_film, make_recording
from rig.sound import RATE

_libc = ctypes.CDLL(None)


def seconds(action):
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


def processor_seconds(pid):
    """What the threads of a process have run so far, also those that have ended, by its processor-time clock: a wait
    for a processor adds nothing. The threads' own counts under /proc would lose what a thread that ended had run."""
    clock = ctypes.c_int()
    if error := _libc.clock_getcpuclockid(pid, ctypes.byref(clock)):
        raise OSError(error, f"no processor-time clock of process {pid}")
    return time.clock_gettime(clock.value)


def children_seconds():
    """What the programs that have ended have run, with their own children."""
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def processor_time(action, counter):
    """The processor time that `action` adds to `counter`."""
    before = counter()
    action()
    return counter() - before


def best(*figures, runs=3):
    """The least of each figure over some runs, which leaves out what other processes took. The figures are taken by
    turns, so that a change in what else the machine does touches them alike."""
    return [min(values) for values in zip(*([figure() for figure in figures] for _ in range(runs)))]


with fresh_rig() as rig:
    host, sender = rig.host("player"), rig.host("sender")
    probe = host.start(program("film-probe"))

    make_recording(host, np.random.default_rng(1).integers(-3000, 3000, 60 * RATE, np.int16), 60)
    for part, size in (0, "176x144"), (1, "352x288"):
        host.run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", f"color=s={size}:r=10:d=60", "-g", 5, "-c:v", "h263", f"{part}.avi")
    mix = "[1]scale=176:144[b];[0][b]vstack,scale=320:240,fps=20"

    # One thread of ffmpeg's, as the export runs on one of ours.
    def export(length):
        return lambda: host.run("ffmpeg", "-y", "-v", "error", "-threads", 1, "-i", "0.avi", "-threads", 1, "-i", "1.avi",
                                "-i", "call.wav", "-filter_complex_threads", 1, "-filter_complex", mix, "-threads", 1,
                                "-c:v", "wmv2", "-b:v", "100k", "-b:a", "32k", "-t", length, "reference.wmv")

    # Both sides by the processor time that they take, which a loaded machine does not stretch as it stretches a run
    # of half a second or more: by the clock, ffmpeg's two runs grew apart beside busy loops, and their difference
    # came to twice ours. ffmpeg's start-up is what its first half minute takes beyond half the whole.
    ours, half, whole = best(
        lambda: processor_time(lambda: (probe.send("export"), probe.expect("exported 1")),
                               lambda: processor_seconds(probe.pid)),
        lambda: processor_time(export(30), children_seconds), lambda: processor_time(export(60), children_seconds),
        runs=5)
    report("Export of a minute, against ffmpeg without its start-up", ours, 2 * (whole - half), "s", "ratio <= 1.5")

    make_film(sender, "film.avi", 10)
    start_activity(sender, "send", VIDEO, (host.address, PORT), "film.avi")
    sender.wait_for_port(PORT, "udp")
    ours = seconds(lambda: (probe.send(f"receive {host.address}:{PORT} {sender.address}:{PORT}"), probe.expect("^picture")))
    # Decoding alone, in process: ffmpeg's run on the file less `ffmpeg -version` was mostly ffmpeg's own start-up
    # beyond that, and beside busy loops came to less than nothing.
    reference = float(sender.run(program("bare-first-picture"), "film.avi").stdout)
    report("First picture of a peer's film, against bare libavcodec on the file", ours * 1000, reference, "ms",
           "ours <= 300 ms")
