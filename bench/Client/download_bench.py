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
        # A new file, as ours; else truncating the last one counts in its time.
        (host.folder / "file").unlink(missing_ok=True)
        return float(host.run("curl", "-sf", "--cacert", nginx.certificate, "-o", "file", "-w", "%{time_total}", url).stdout)

    # By turns, so that a change in load touches both alike; both write the file to the same disk.
    turns = [(ours(), curl()) for _ in range(5)]
    report("Upgrade of 50 MiB over TLS, against curl", *(statistics.median(times) * 1000 for times in zip(*turns)), "ms",
           "ratio <= 2")
