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

    def milliseconds_to_start_paplay():
        start = time.perf_counter()
        shell.send("paplay --version > /dev/null; echo started")
        shell.expect("^started$")
        return (time.perf_counter() - start) * 1000

    # By turns, so that a change in what else the machine does touches all alike.
    ours, played, started = map(statistics.median, zip(*(
        (milliseconds_until_audible(probe, f"play tone {TONE}"), milliseconds_until_audible(shell, f"paplay {TONE}"),
         milliseconds_to_start_paplay()) for _ in range(7))))
    report("A tone becomes audible, against paplay without its start-up", ours, played - started, "ms",
           "ours <= reference + 60 ms")
