import statistics
import tempfile
from pathlib import Path

from compare import fresh_rig, report
from rig import program
from rig.nginx import Nginx

SIZE = 10 << 20
# Up to the most that the client holds in memory.
DOWNLOAD_MEBIBYTES = (1, 4, 16, 32, 64)
TURNS = 15

# Each side is timed from its request to the whole body in memory, on a new connection: ours by the probe, from the
# call to the listener's report, and curl by itself, from the start of its transfer, into a file in memory that is
# made anew each time. Neither program's start-up counts, nor the probe's talk with this script.
with fresh_rig() as rig, tempfile.TemporaryDirectory(dir="/dev/shm") as memory:
    host = rig.host("client")
    nginx = Nginx(rig.host("web"), "location /post { proxy_pass http://127.0.0.1/ok; } location /ok { return 200 ok; }")
    for mebibytes in DOWNLOAD_MEBIBYTES:
        (nginx.root / f"{mebibytes}m").write_bytes(bytes(mebibytes << 20))
    (host.folder / "form").write_bytes(b"a=" + b"x" * SIZE)
    answer = Path(memory) / "answer"
    probe = host.start(program("http-probe"))
    probe.send("timed")

    def ours(command, url, size=""):
        (host.folder / "id").unlink(missing_ok=True)
        probe.send(f"{command} id {url} {size}")
        return float(probe.expect(r"^id 200 \w+ (\S+)$")[1]) / 1000

    def curl(*words):
        answer.unlink(missing_ok=True)
        return float(host.run("curl", "-sf", "-o", answer, "-w", "%{time_total}", "-H", "Expect:", *words).stdout) * 1000

    def compare(name, goal, first, second):
        """Medians of milliseconds, the two taken by turns so that a change in load touches both alike."""
        turns = [(first(), second()) for _ in range(TURNS)]
        medians = [statistics.median(times) for times in zip(*turns)]
        report(f"{name}, against curl", *medians, "ms", goal)
        return medians[0]

    downloads = {mebibytes: compare(f"HTTP download of {mebibytes} MiB", "ratio <= 1.2",
                                    lambda url=nginx.url(f"{mebibytes}m"): ours("get", url),
                                    lambda url=nginx.url(f"{mebibytes}m"): curl(url))
                 for mebibytes in DOWNLOAD_MEBIBYTES}
    report("HTTP download: a MiB of 64 MiB, against one of 4 MiB", downloads[64] / 64, downloads[4] / 4, "ms",
           "ratio <= 1.2")
    post, small = map(nginx.url, ("post", "ok"))
    compare("HTTP POST of 10 MiB", "ratio <= 1.5", lambda: ours("post", post, SIZE), lambda: curl("--data-binary", "@form", post))
    compare("Small HTTP request", "ratio <= 2", lambda: ours("get", small), lambda: curl(small))
