"""What the Python tests and benchmarks stand on: hosts, processes, and the real counterparts (a module each)."""

from .hosts import Host, Rig
from .processes import ROOT, Process, program, wait_until

__all__ = ["ROOT", "Host", "Process", "Rig", "program", "wait_until"]
