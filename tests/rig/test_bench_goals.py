"""A benchmark row whose goal cannot fail would pass whatever was measured."""

import importlib.util
from importlib.machinery import SourceFileLoader
from pathlib import Path

import pytest

loader = SourceFileLoader("run", str(Path(__file__).parents[2] / "bench/run"))
run = importlib.util.module_from_spec(importlib.util.spec_from_loader("run", loader))
loader.exec_module(run)


@pytest.mark.parametrize("goal, ours, reference, wanted", [
    ("ratio <= 1.5", 1.4, 1, True),
    ("ratio <= 1.5", 1.6, 1, False),
    ("ratio >= 0.9", 5, 0, False),  # the reference failed
    ("ours <= 300 ms", float("nan"), 82, False),  # ours failed
    ("ours <= reference + 40 ms", 119, 80, True),
    ("ours <= reference + 40 ms", 121, 80, False),
    ("ours <= 2 % of a core", 0.2, 5, True),
    ("ours = 0", 0, 0, True),
    ("ratio >= 0.9 and ratio <= 1.1", 1.12, 1, False),
    ("none", 1, 1, False),
    ("within 20 ms", 1, 1, False),
])
def test_goal(goal, ours, reference, wanted):
    assert run.met(goal, ours, reference) == wanted
