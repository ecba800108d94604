"""How long the client's UI thread keeps a line waiting, on the client's own clock."""

import time


def longest_wait(process, running, every=0.002):
    """The longest that a line written while `running()` waited for the UI thread to read it, in ms.

    The UI thread reads input between its frames, so a line written during a frame waits for its end, and the longest
    wait is the longest frame, less at most the time between two lines. Each line carries the monotonic clock's reading
    as it is written, and the program answers "LATE" with its own reading less that one, so this writer's waits for a
    processor, or for the answers, are not counted; nor does it wait for an answer before it writes the next line, or
    the lines would come further apart while the UI thread is held, as this writer waits behind the same load."""
    process.forget()
    written = 0
    while running():
        process.send(f"LATE\t{time.monotonic_ns()}")
        written += 1
        time.sleep(every)
    return max(int(process.expect("^LATE\t(-?\\d+)$")[1]) for _ in range(written)) / 1e6
