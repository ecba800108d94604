"""A client killed at any moment while it saves leaves each file as it was or as it was to be, never torn."""

import random
import time
import xml.etree.ElementTree as ElementTree
from collections import Counter

from rig.client import Client
from rig.service import Service

ROUNDS = 30


def saved_files(folder):
    return [path for path in folder.rglob("*") if path.suffix in (".cfg", ".album")]


def drafts_of_a_file(folder):
    """The most that any one file has."""
    return max(Counter(path.with_suffix("") for path in folder.rglob("*.new*")).values(), default=0)


def test_files_saved_when_the_client_is_killed_are_whole(rig):
    service = Service(rig.host("service"))
    alice = Client(rig.host("alice"), service)
    randomness = random.Random(20)
    names = []
    for round in range(ROUNDS):
        alice.sign_in()
        for number in range(60):
            alice.send("MAIN", "SHOWPREFERENCES")
            alice.send("PREFS", "SAVEPREFERENCES", DebugMode="0", IfIdleFor=number % 60 + 1,
                       SetMyPresenceTo=f"Away {round}.{number}", SVolume=number)
            names.append(f"Album {round}.{number} " + "x" * randomness.randrange(2000))
            alice.send("MAIN", "CREATEALBUM", name=names[-1])
            if number % 3 == 0:
                alice.send("MAIN", "DELETEALBUM", name=names.pop(randomness.randrange(len(names))))
        alice.expect("MYALBUMS", "ALBUMLIST")  # Saving has begun.
        time.sleep(randomness.uniform(0, 0.3))  # A moment at random, while the rest is being saved.
        alice.process.kill()

        files = saved_files(alice.folder)
        assert {path.name for path in files} >= {"iLumerio.cfg", f"{alice.id}.album"}
        for path in files:
            assert path.stat().st_size > 0, f"{path} is empty after round {round}"
            ElementTree.parse(path)
        assert not list(alice.folder.rglob("*.damaged*"))
        # The next save of a file takes over the draft that the killed one left.
        assert drafts_of_a_file(alice.folder) <= 2, f"drafts pile up after round {round}"
        alice.start()

    alice.sign_in()
    alice.send("MAIN", "GETALBUMS")
    assert alice.expect("MAIN", "ALBUMLIST").all("albums/album/name")
    assert not list(alice.folder.rglob("*.damaged*"))
