"""Two clients that are driven by nothing but commands."""

import base64
import hashlib
import io
import os
import wave

import pytest

from rig import wait_until
from rig.client import Client, b64, befriend
from rig.service import Service
from rig.sound import SoundServer, decode, likeness, speech
from rig.web import WebUser

MAX_FILE_SIZE = 52428800


@pytest.fixture
def pair(rig):
    service = Service(rig.host("service"))
    clients = []
    for name in "alice", "bob":
        sound = SoundServer(host := rig.host(name))
        clients.append(Client(host, service).sign_in())
        clients[-1].sound = sound
    return clients


def test_strangers_become_contacts_chat_and_call(pair):
    alice, bob = pair
    alice.send("MAIN", "P2P_ADDCONTACT", **bob.contact())
    bob.expect("MAIN", "AUTH_REQUEST", sipid=alice.id)
    bob.send("MAIN", "P2P_AUTHORIZE_CONTACT", Action="ACCEPTED", **alice.contact())
    alice.expect("MAIN", "PRESENCE", sipid=bob.id, State="Online")

    alice.send("MAIN", "STARTIM", sipid=bob.id)
    alice.send("MAIN", "IM", buddy=bob.id, imdata=b64("held back"), buddy_offline="FALSE")
    alice.expect(f"IM.{bob.id}", "IMOFFLINE", imdata=b64("held back"))
    alice.send("MAIN", "IM", buddy=bob.id, imdata=b64("<hello>"), buddy_offline=False)
    assert bob.expect(f"IM.{alice.id}", "IM")["imdata"] == b64("<hello>")

    alice.send("MAIN", "PLACECALL", sipid=bob.id)
    call = bob.expect("CALL", "NEWCALL", sipid=alice.id, toast="true")["callid"]
    alice.send("MAIN", "PLACECALL", sipid=bob.id)
    alice.expect("MAIN", "PLACECALLERROR")
    bob.send("CALL", "ACCEPTCALL", callid=call, sipid=alice.id)
    alice.expect("CALL", "CALLCONNECTED", callid=call)
    for command, event in ("HOLDCALL", "CALLHELD"), ("UNHOLDCALL", "CALLCONNECTED"), ("ENDCALL", "CALLENDED"):
        alice.send("CALL", command, callid=call)
        alice.expect("CALL", event, callid=call)
    alice.expect("MAIN", "CALLLOGS", sipid=bob.id)
    bob.expect("MAIN", "CALLLOGS", sipid=alice.id)

    alice.send("CALL", "CALLREDIAL")
    bob.expect("CALL", "NEWCALL", sipid=alice.id, toast="true")


def test_a_voice_message_goes_through_the_service(pair):
    alice, bob = pair
    sender, receiver = (WebUser(client.service, client.host, client.id).sign_in() for client in pair)
    sender.befriend(receiver)
    alice.process.send(f"TOKEN\t{sender.token}")
    spoken = speech("Please call me back before the evening")
    subject = "tea & cake=50% + more"

    alice.send("MAIN", "SENDVOICERECORDINGDATA", to=bob.id, **{"from": alice.id})
    alice.expect("MAIN", "SAVEVOICEMESSAGEERROR")

    alice.sound.say(spoken, repeat=30)
    alice.send("MAIN", "STARTVOICERECORDING")
    wait_until(lambda: any(file.stat().st_size > 3 * spoken.nbytes for file in alice.folder.glob("pics/*")), "the recording")
    alice.send("MAIN", "STOPVOICERECORDING")
    alice.send("MAIN", "MAINREADY")
    alice.expect("MAIN", "CURRENTVERSION")
    recording, = alice.folder.glob("pics/*")
    wav = recording.read_bytes()
    assert likeness(decode(recording), spoken) > 0.6
    with wave.open(io.BytesIO(wav)) as sound:  # What every other client expects of a voice message.
        assert (sound.getframerate(), sound.getnchannels(), sound.getsampwidth()) == (8000, 1, 2)
    # A second request while the first is under way is refused, and the message is posted once.
    for _ in range(2):
        alice.send("MAIN", "SENDVOICERECORDINGDATA", to=bob.id, subject=subject, **{"from": alice.id})
    alice.expect("MAIN", "SAVEVOICEMESSAGERESULT")
    alice.expect("MAIN", "SAVEVOICEMESSAGEERROR")
    assert not recording.exists()

    message, = receiver.call("listMessages", kind="voice")["messages"]
    text = receiver.call("getVoiceMessage", id=message["id"])["data"]
    assert message["text"] == subject and base64.b64decode(text.replace("_", "+")) == wav

    id = str(message["id"])
    bob.send("MAIN", "SHOWVOICEMESSAGES", sipid=bob.id)
    bob.send("MAIN", "PLAYVOICEMSG", id=id)
    bob.expect("VOICEMSG", "DOWNLOADVOICEMSG", id=id)
    speaker = bob.sound.listen()
    bob.send("VOICEMSG", "VOICEMSGDOWNLOADED", id=id, vmdata=text.replace("\r", ""))
    bob.expect("VOICEMSG", "VOICEMSGPLAYING", id=id)
    wait_until(lambda: likeness(speaker.samples(), spoken) > 0.6, "the message on the speaker", interval=0.3)
    cached = bob.folder / f"pics/{hashlib.md5(id.encode()).hexdigest()}.vm"
    assert cached.read_bytes() == wav
    bob.send("VOICEMSG", "DELETEVOICEMSG", id=id)
    wait_until(lambda: not cached.exists(), "the message to go")


def test_a_file_of_the_largest_size_arrives_and_a_larger_one_is_refused(pair):
    alice, bob = pair
    befriend(alice, bob)
    content = os.urandom(MAX_FILE_SIZE)
    (larger := alice.host.folder / "larger.bin").write_bytes(content + b"!")
    (largest := alice.host.folder / "largest.bin").write_bytes(content)

    alice.choose(larger)
    alice.send("MAIN", "STARTFILETRANSFER", sipid=bob.id)
    alice.expect("MAIN", "MAXFILESIZEERROR", feature="filetransfer")
    alice.choose(largest)
    alice.send("MAIN", "STARTFILETRANSFER", sipid=bob.id)
    offer = bob.expect("FILETRANSFER", "FILETRANSFERITEM", direction="Receiving")
    assert offer["filename"].endswith(largest.name)
    bob.send("FILETRANSFER", "ACCEPTFILETRANSFER", callid=offer["callid"])
    bob.expect("FILETRANSFER", "FILETRANSFERITEM", direction="", timeout=300)
    assert (bob.folder / "ReceivedFiles" / largest.name).read_bytes() == content
