"""How far apart a film's sound and pictures reach the user: each second a white picture and a beep start together."""

import threading
import time

import numpy as np

from compare import fresh_rig, report
from rig import program
from rig.sound import RATE, SoundServer, decode

SECONDS = 10
FLASH = "drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='lt(mod(t\\,1)\\,0.04)'"
BEEP = "volume=0:enable='gte(mod(t\\,1)\\,0.05)'"


def onsets(samples, rate=RATE):
    """When each beep starts, in seconds from the first sample."""
    loud = np.abs(samples.astype(int)) > 2000
    starts = np.flatnonzero(loud[1:] & ~loud[:-1]) + 1
    beeps = [start for index, start in enumerate(starts) if index == 0 or start - starts[index - 1] > rate // 2]
    return np.array(beeps) / rate


def worst_gap(pictures, sounds):
    """The largest distance from a white picture to the nearest beep, in milliseconds; the first second is left out."""
    return max(min(abs(sound - picture) for sound in sounds) for picture in pictures[1:]) * 1000


with fresh_rig() as rig:
    host = rig.host("player")
    sound = SoundServer(host)
    host.run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", f"color=black:s=160x120:r=25:d={SECONDS},{FLASH}",
             "-f", "lavfi", "-i", f"sine=f=1000:d={SECONDS}:sample_rate=48000,{BEEP}", "-c:v", "mpeg4", "-q:v", 2,
             "-c:a", "pcm_s16le", "film.avi", input="")

    # The file's own offset, as ffmpeg decodes it: the reference that playback can at best keep.
    frames = host.run("ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "frame=pts_time", "-of",
                      "csv=p=0", "film.avi").stdout.split()
    flashes = [float(time) for index, time in enumerate(frames) if index % 25 == 0]
    reference = worst_gap(flashes, onsets(decode(host.folder / "film.avi")))

    # What the speaker plays, timed by the monotonic clock through the growth of its recording.
    recording = sound.listen()
    arrivals = []
    playing = threading.Event()

    def watch():
        while not playing.is_set():
            arrivals.append((time.monotonic(), len(recording.samples())))
            time.sleep(0.005)

    watcher = threading.Thread(target=watch)
    watcher.start()
    probe = host.start(program("film-probe"))
    probe.send("open film.avi")
    probe.expect("^54 IPTV", timeout=SECONDS * 3)
    playing.set()
    watcher.join()
    heard = recording.stop()
    start = min(moment - count / RATE for moment, count in arrivals if count)

    white = [int(line.split()[3]) / 1000 for line in probe.lines
             if line.startswith("picture") and int(line.split()[1], 16) > 0xC0C0C0]
    seen = [moment for index, moment in enumerate(white) if index == 0 or moment - white[index - 1] > 0.5]
    ours = worst_gap(seen, start + onsets(heard))
    report("Sound against picture of a film, against the file's own", ours, reference, "ms", "ours <= 80 ms")
