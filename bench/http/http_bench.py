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

# Each side is timed from its request to the whole body in memory, on a new connection: ours by the probe, from the call
# to the listener's report, and libcurl by itself, from the start of its transfer, in a process of its own that stays as
# the probe does. Neither program's start-up counts, nor either's talk with this script. Both copy what they read once
# more, into memory reserved for the body's length that asks for 2 MiB pages where whole ones fit. The curl program,
# started anew for each request in this script's session, was held off the processor for milliseconds at a time inside
# its own timer beside busy loops, and wrote even a small answer into a fresh 2 MiB page of its memory disk
# (bench/README.md).
with fresh_rig() as rig:
    host = rig.host("client")
    nginx = Nginx(rig.host("web"), "location /post { proxy_pass http://127.0.0.1/ok; } location /ok { return 200 ok; }")
    for mebibytes in DOWNLOAD_MEBIBYTES:
        (nginx.root / f"{mebibytes}m").write_bytes(bytes(mebibytes << 20))
    probe, reference = host.start(program("http-probe")), host.start(program("curl-probe"))
    probe.send("timed")

    def timed(side, command, url, size=""):
        side.send(f"{command} id {url} {size}")
        return float(side.expect(r"^id 200 \w+ (\S+)$")[1]) / 1000

    def ours(*words):
        return timed(probe, *words)

    def curl(*words):
        return timed(reference, *words)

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
                        lambda url=nginx.url(f"{mebibytes}m"): curl("get", url)) for mebibytes in DOWNLOAD_MEBIBYTES])
    downloads = {mebibytes: times[2 * i:2 * i + 2] for i, mebibytes in enumerate(DOWNLOAD_MEBIBYTES)}
    # Each side's quickest quarter of its turns. Beside busy loops a download of either side now and then waits a
    # loop's whole slice for a processor after a wake-up, and at 1 and 4 MiB the median of the turns fell among those
    # held up or among those not by luck (bench/README.md). A wait of ours in most downloads, such as a sleep or a
    # thread hop for each read, is in the quarter all the same.
    def quickest_quarter(times):
        return statistics.quantiles(times, n=4, method="inclusive")[0]

    for mebibytes, sides in downloads.items():
        report(f"HTTP download of {mebibytes} MiB, against curl", *map(quickest_quarter, sides), "ms", "ratio <= 1.2")
    # Means here: on a busy machine a 64 MiB download always pays its share of the time other processes take, and one
    # of 4 MiB only now and then, so the median of the small one would leave out what the large one cannot.
    report("HTTP download: a MiB of 64 MiB, against one of 4 MiB", statistics.mean(downloads[64][0]) / 64,
           statistics.mean(downloads[4][0]) / 4, "ms", "ratio <= 1.2")
    post, small = map(nginx.url, ("post", "ok"))
    compare("HTTP POST of 10 MiB", "ratio <= 1.5", lambda: ours("post", post, SIZE), lambda: curl("post", post, SIZE))
    compare("Small HTTP request", "ratio <= 2", lambda: ours("get", small), lambda: curl("get", small))
