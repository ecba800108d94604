"""What the Python benchmarks share. bench/run puts this folder and tests/ on their path."""

import contextlib
import tempfile
from pathlib import Path

from rig import Rig


def report(name, ours, reference, unit, goal):
    """Prints one row for bench/run. `goal` says what is wanted of the figures: "ratio <= 1.5"."""
    print("ROW", name, ours, reference, unit, goal, sep="\t", flush=True)


@contextlib.contextmanager
def fresh_rig():
    with tempfile.TemporaryDirectory(prefix="ilumerio-bench-") as folder, Rig(Path(folder)) as rig:
        yield rig
