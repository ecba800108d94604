"""How the test scripts become CTest entries (cmake/Testing.cmake), which decides whether a test runs at all."""

import json
import subprocess

from rig.processes import ROOT

SCRIPT = '''
import pytest

from helpers import test_shared_by_scripts  # noqa: F401


class TestCall:
    def test_rings(self):
        pass

    @pytest.mark.parametrize("side", ["ours", "theirs"])
    def test_ends(self, side):
        pass


def testjoins():
    pass


def test_dials(
    number="1",
):
    pass
'''


def test_a_script_named_in_each_test_has_an_entry_for_each_function_and_method_that_pytest_gathers(tmp_path):
    (tmp_path / "CMakeLists.txt").write_text(f"cmake_minimum_required(VERSION 3.25)\nproject(fixture LANGUAGES CXX)\n"
                                             f"enable_testing()\ninclude({ROOT}/cmake/Testing.cmake)\n"
                                             "add_subdirectory(tests/calls)\n")
    calls = tmp_path / "tests" / "calls"
    calls.mkdir(parents=True)
    (calls / "CMakeLists.txt").write_text("ilumerio_tests(EACH_TEST test_calls.py)\n")
    (calls / "test_calls.py").write_text(SCRIPT)
    (calls / "helpers.py").write_text("def test_shared_by_scripts():\n    pass\n")
    (runner := tmp_path / "tests" / "pytest").write_text("")  # What each entry runs, which is not run here.
    runner.chmod(0o755)
    build = tmp_path / "build"
    subprocess.run(["cmake", "-S", tmp_path, "-B", build, "-G", "Ninja"], check=True, capture_output=True)
    listed = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True, capture_output=True)
    entries = {test["name"]: test["command"][-1] for test in json.loads(listed.stdout)["tests"]}
    script = calls / "test_calls.py"
    assert entries == {f"calls/test_calls::{name}": f"{script}::{name}" for name in [
        "test_shared_by_scripts", "TestCall::test_rings", "TestCall::test_ends", "testjoins", "test_dials"]}
