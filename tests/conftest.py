import shutil
import tempfile
from pathlib import Path

import pytest

pytest.register_assert_rewrite("rig")

from rig import Rig  # noqa: E402


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item):
    report = (yield).get_result()
    if report.failed and (rig := getattr(item, "funcargs", {}).get("rig")):
        item.keep_rig_folder = True
        report.sections.append((f"rig ({rig.folder})", rig.logs()))


@pytest.fixture
def rig(request):
    """Hosts and processes for one test. Its folder is kept when the test fails."""
    folder = Path(tempfile.mkdtemp(prefix="ilumerio-rig-"))
    with Rig(folder) as rig:
        yield rig
    if not getattr(request.node, "keep_rig_folder", False):
        shutil.rmtree(folder, ignore_errors=True)
