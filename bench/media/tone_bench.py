import statistics
import time

from compare import fresh_rig, report
from rig import ROOT, program, wait_until
from rig.sound import SoundServer, level

TONE = ROOT / "Tones/dtmf/5.wav"

with fresh_rig() as rig:
    host = rig.host("player")
    sound = SoundServer(host)
    probe, shell = host.start(program("sound-player-probe")), host.start("sh")

    def milliseconds_until_audible(process, line):
        recording = sound.listen()
        start = time.perf_counter()
        process.send(line)
        wait_until(lambda: level(recording.samples()) > 20, interval=0.002)
        elapsed = time.perf_counter() - start
        time.sleep(0.6)  # The tone must have died away before the next one.
        recording.stop()
        return elapsed * 1000

    medians = (statistics.median(milliseconds_until_audible(*way) for _ in range(7))
               for way in ((probe, f"play tone {TONE}"), (shell, f"paplay {TONE}")))
    report("A tone becomes audible, against paplay", *medians, "ms", "ours <= reference + 60 ms")
