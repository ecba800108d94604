import os
import statistics
import time

from compare import fresh_rig, report
from rig import program
from rig.nginx import Nginx

with fresh_rig() as rig:
    host, nginx = rig.host("client"), Nginx(rig.host("web"))
    (nginx.root / "setup").write_bytes(bytes(50 << 20))
    url = nginx.url("setup", secure=True)
    peer = host.start(program("window-peer"), ".", "", nginx.certificate, env={"QT_QPA_PLATFORM": "offscreen"})

    def ours():
        start = time.perf_counter()
        peer.send(f"DOWNLOAD\t{url}")
        path = peer.expect("^COMPLETE\t(.*)")[1]
        seconds = time.perf_counter() - start
        os.remove(path)
        return seconds

    def curl():
        return float(host.run("curl", "-sf", "--cacert", nginx.certificate, "-o", "file", "-w", "%{time_total}", url).stdout)

    report("Upgrade of 50 MiB over TLS, against curl",
           *(statistics.median(measure() for _ in range(5)) * 1000 for measure in (ours, curl)), "ms", "ratio <= 2")
