import statistics

from compare import fresh_rig, report
from rig import program
from rig.nginx import Nginx

SIZE = 10 << 20
# Up to the most that the client holds in memory.
DOWNLOAD_MEBIBYTES = (1, 4, 16, 32, 64)
# Even, so that each side of a pair goes first in as many rounds as the other. A round of every size takes under half a
# second on a quiet machine; with fifteen, the ratios at 32 and 64 MiB spread further from run to run (32 MiB 0.74-1.05x
# in fourteen runs, against 0.76-0.90x with 32).
TURNS = 32

# Each side is timed from its request to the whole body in memory, on a new connection: ours by the probe, from the
# call to the listener's report, and curl by itself, from the start of its transfer. Neither program's start-up
# counts, nor the probe's talk with this script. Both copy what they read once more, into memory that is theirs: ours
# into the body, which asks for 2 MiB pages, and curl into a file made anew each time on a memory disk of 2 MiB pages.
# On a disk of 4 KiB pages, taken one by one, curl's 64 MiB took it about half as long again, and into /dev/null it
# holds nothing, which is less than the work.
with fresh_rig() as rig:
    host = rig.host("client")
    nginx = Nginx(rig.host("web"), "location /post { proxy_pass http://127.0.0.1/ok; } location /ok { return 200 ok; }")
    for mebibytes in DOWNLOAD_MEBIBYTES:
        (nginx.root / f"{mebibytes}m").write_bytes(bytes(mebibytes << 20))
    (host.folder / "form").write_bytes(b"a=" + b"x" * SIZE)
    memory = host.folder / "memory"
    memory.mkdir()
    host.run("mount", "-t", "tmpfs", "-o", f"huge=always,size={2 * DOWNLOAD_MEBIBYTES[-1]}m", "tmpfs", memory)
    answer = memory / "answer"
    probe = host.start(program("http-probe"))
    probe.send("timed")

    def ours(command, url, size=""):
        probe.send(f"{command} id {url} {size}")
        return float(probe.expect(r"^id 200 \w+ (\S+)$")[1]) / 1000

    def curl(*words):
        took = float(host.run("curl", "-sf", "-o", answer, "-w", "%{time_total}", "-H", "Expect:", *words).stdout) * 1000
        # Freed at once, as ours frees a body once it has reported it; on the host, whose memory disk it is.
        host.run("rm", answer)
        return took

    def by_turns(*pairs):
        """The milliseconds of each side in each round, every pair of ours and its reference once a round, so that a
        change in load touches them all alike. Which of a pair goes first changes from round to round: the second finds
        ready the memory that the first has just freed, while memory left free for a while may first have to be
        fetched back from the virtual machine's host, a few milliseconds for each 2 MiB."""
        rounds = []
        for turn in range(TURNS):
            times = []
            for pair in pairs:
                first_ours = turn % 2 == 0
                taken = [side() for side in (pair if first_ours else pair[::-1])]
                times += taken if first_ours else taken[::-1]
            rounds.append(times)
        return list(zip(*rounds))

    def compare(name, goal, first, second):
        report(f"{name}, against curl", *map(statistics.median, by_turns((first, second))), "ms", goal)

    # Every size in each round, so that the time a MiB takes in the largest and in a small one are taken by turns too.
    times = by_turns(*[(lambda url=nginx.url(f"{mebibytes}m"): ours("get", url),
                        lambda url=nginx.url(f"{mebibytes}m"): curl(url)) for mebibytes in DOWNLOAD_MEBIBYTES])
    downloads = {mebibytes: times[2 * i:2 * i + 2] for i, mebibytes in enumerate(DOWNLOAD_MEBIBYTES)}
    for mebibytes, sides in downloads.items():
        report(f"HTTP download of {mebibytes} MiB, against curl", *map(statistics.median, sides), "ms", "ratio <= 1.2")
    # Means here: on a busy machine a 64 MiB download always pays its share of the time other processes take, and one
    # of 4 MiB only now and then, so the median of the small one would leave out what the large one cannot.
    report("HTTP download: a MiB of 64 MiB, against one of 4 MiB", statistics.mean(downloads[64][0]) / 64,
           statistics.mean(downloads[4][0]) / 4, "ms", "ratio <= 1.2")
    post, small = map(nginx.url, ("post", "ok"))
    compare("HTTP POST of 10 MiB", "ratio <= 1.5", lambda: ours("post", post, SIZE), lambda: curl("--data-binary", "@form", post))
    compare("Small HTTP request", "ratio <= 2", lambda: ours("get", small), lambda: curl(small))
