"""What a user's folder and the deciphered log hold after every feature has been used with the log on."""

import base64
import hashlib
import re
import sqlite3
import stat
import xml.etree.ElementTree as ElementTree

from rig.desktop import friends
from rig.kamailio import Kamailio
from rig.service import blowfish
from rig.web import PASSWORD

TOKEN = re.compile(rb"[A-Za-z0-9]{32,}")  # The service's tokens are 32 of these.


class ServiceRecords:
    """The keys of the users and the hashes of their session tokens, read from the service's database."""

    def __init__(self, service):
        self.path = next(path for path in service.data.rglob("*")
                         if path.is_file() and path.read_bytes()[:16] == b"SQLite format 3\0")
        self.keys, self.token_hashes = set(), set()

    def note(self):
        """Takes in the sessions of now, which signing out deletes."""
        with sqlite3.connect(f"file:{self.path}?mode=ro", uri=True) as database:
            self.keys |= {key for (key,) in database.execute("SELECT aid FROM users")}
            self.keys |= {key for (key,) in database.execute("SELECT sid FROM sessions")}
            self.token_hashes |= {hashed for (hashed,) in database.execute("SELECT tokenHash FROM sessions")}
        database.close()

    def tokens_in(self, data):
        found = set()
        for run in TOKEN.finditer(data):
            for start in range(len(run[0]) - 31):
                if hashlib.sha256(run[0][start:start + 32]).hexdigest() in self.token_hashes:
                    found.add(run[0][start:start + 32].decode())
        return found


def deciphered_log(folder, key):
    text = ""
    for path in sorted(folder.glob("iLumerio.log*")):
        for record in path.read_bytes().split():
            text += blowfish(key).decryptor().update(base64.b64decode(record)).decode(errors="replace")
    return text


def test_neither_the_log_nor_the_users_folder_gives_a_secret_away(rig):
    provider = Kamailio(rig.host("provider"))
    alice, bob = friends(rig, "alice", "bob", log=True)
    service = alice.service
    records = ServiceRecords(service)
    records.note()

    alice.main.click("Bob", count=2)
    alice.window("IM.bob").fill("Message", "Are you there?\n")
    bob.window("IM.alice").see("Are you there?")

    alice.act(bob, "Video call")
    bob.window("CALL").click("Answer")
    alice.window("CALL").see("Connected")
    bob.window("CALL").click("Stop video")
    alice.window("CALL").click("Hang up")

    file = alice.host.folder / "notes.txt"
    file.write_text("nothing secret\n" * 1000)
    alice.act(bob, "Send a file")
    alice.choose(file)
    bob.window("FILETRANSFER").click("Accept")
    bob.window("FILETRANSFER").see("Received from Alice")

    alice.register_dial_out(provider, "5551", provider.password)
    records.note()
    alice.go("Menu", "Sign out")
    bob.see_presence(alice, "Offline")
    alice.go("Quit")
    assert alice.process.wait() == 0

    bob.stop()

    for desktop in alice, bob:
        check_folder(desktop, records)


def check_folder(desktop, records):
    service = desktop.service
    keys = ElementTree.parse(desktop.folder / "keys.cfg").getroot()
    secrets = {"the password": PASSWORD, "the dial-out password": Kamailio.password,
               "the relay key": service.relay_key, "the media key": service.media_key,
               **{f"the key {key.tag}": key.text for key in keys},
               **{f"the user's key {key}": key for key in records.keys}}
    allowed = {"service.cfg": {"the relay key", "the media key"},
               "keys.cfg": {f"the key {key.tag}" for key in keys}}

    log = deciphered_log(desktop.folder, service.relay_key)
    assert "COMMAND[P2PSTART]" in log and "INVITE sip:" in log, "the log was not written"
    found = {name for name, secret in secrets.items() if secret in log}
    found |= {f"a session token {token}" for token in records.tokens_in(log.encode())}
    assert not found, f"the log of {desktop.name} gives away {found}"

    for path in desktop.host.folder.rglob("*"):
        if path.is_file() and not path.is_symlink():
            data = path.read_bytes()
            found = {name for name, secret in secrets.items() if secret.encode() in data} - allowed.get(path.name, set())
            found |= {f"a session token {token}" for token in records.tokens_in(data)}
            assert not found, f"{path} gives away {found}"
    for name in allowed:
        assert stat.S_IMODE((desktop.folder / name).stat().st_mode) == 0o600, name
