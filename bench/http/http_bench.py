import statistics
import time

from compare import fresh_rig, report
from rig import program
from rig.nginx import Nginx

SIZE = 10 << 20

with fresh_rig() as rig:
    host = rig.host("client")
    nginx = Nginx(rig.host("web"), "location /post { proxy_pass http://127.0.0.1/ok; } location /ok { return 200 ok; }")
    (nginx.root / "large").write_bytes(bytes(SIZE))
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
        medians = (statistics.median(measure() for _ in range(15)) * 1000 for measure in (first, second))
        report(f"{name}, against curl", *medians, "ms", goal)

    large, post, small = map(nginx.url, ("large", "post", "ok"))
    compare("HTTP download of 10 MiB", "ratio <= 1.5", lambda: ours("get", large), lambda: curl(large))
    compare("HTTP POST of 10 MiB", "ratio <= 1.5", lambda: ours("post", post, SIZE), lambda: curl("--data-binary", "@form", post))
    compare("Small HTTP request", "ratio <= 2", lambda: ours("get", small), lambda: curl(small))
