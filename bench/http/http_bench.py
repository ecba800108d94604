import statistics
import time

from compare import fresh_rig, report
from rig import program
from rig.nginx import Nginx

SIZE = 10 << 20
# Up to the most that the client holds in memory.
DOWNLOAD_MEBIBYTES = (1, 4, 16, 32, 64)

with fresh_rig() as rig:
    host = rig.host("client")
    nginx = Nginx(rig.host("web"), "location /post { proxy_pass http://127.0.0.1/ok; } location /ok { return 200 ok; }")
    for mebibytes in DOWNLOAD_MEBIBYTES:
        (nginx.root / f"{mebibytes}m").write_bytes(bytes(mebibytes << 20))
    (host.folder / "form").write_bytes(b"a=" + b"x" * SIZE)
    probe = host.start(program("http-probe"))

    def ours(command, url, size=""):
        (host.folder / "id").unlink(missing_ok=True)
        start = time.perf_counter()
        probe.send(f"{command} id {url} {size}")
        probe.expect("id 200")
        return time.perf_counter() - start

    def curl(*words):
        return float(host.run("curl", "-sf", "-o", "answer", "-w", "%{time_total}", "-H", "Expect:", *words).stdout)

    def compare(name, goal, first, second):
        medians = [statistics.median(measure() for _ in range(15)) * 1000 for measure in (first, second)]
        report(f"{name}, against curl", *medians, "ms", goal)
        return medians[0]

    downloads = {mebibytes: compare(f"HTTP download of {mebibytes} MiB", "ratio <= 1.2",
                                    lambda url=nginx.url(f"{mebibytes}m"): ours("get", url),
                                    lambda url=nginx.url(f"{mebibytes}m"): curl(url))
                 for mebibytes in DOWNLOAD_MEBIBYTES}
    report("HTTP download: a MiB of 64 MiB, against of 4 MiB", downloads[64] / 64, downloads[4] / 4, "ms",
           "ratio <= 1.2")
    post, small = map(nginx.url, ("post", "ok"))
    compare("HTTP POST of 10 MiB", "ratio <= 1.5", lambda: ours("post", post, SIZE), lambda: curl("--data-binary", "@form", post))
    compare("Small HTTP request", "ratio <= 2", lambda: ours("get", small), lambda: curl(small))
