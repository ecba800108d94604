"""Speech between processes, through real sound devices."""

import os
import signal
import time
import wave

import numpy as np

from peers import PORT, Peer
from rig import program, wait_until
from rig.proxy import ImpairingProxy
from rig.sound import RATE, decode, level, likeness, pcmu, speech

ANNA = speech("Good morning, this is Anna speaking")
BORIS = speech("Hello there, how was your journey", voice="en+f3")
KEY = "sixteen-letters!"


def connect(a, b, **options):
    a.open((b.address, PORT), **options)
    b.open((a.address, PORT), **options)


def wait_for_silence(peer):
    recording = peer.sound.listen()
    wait_until(lambda: len(last := recording.samples()[-RATE:]) == RATE and level(last) < 20, "silence")
    recording.stop()


def microphone_in_use(peer):
    return "audio-peer" in peer.sound.pactl("list", "source-outputs")


def test_the_devices_tried_at_the_start_are_let_go(rig):
    a = Peer(rig, "a")
    wait_until(lambda: not microphone_in_use(a), "the microphone's release")
    a.quit()


def test_speech_crosses_both_ways_and_follows_a_change_of_port(rig):
    a, b = Peer(rig, "a"), Peer(rig, "b")
    connect(a, b, key=KEY)
    talking = b.sound.say(BORIS, repeat=60)
    a.sound.wait_to_hear(BORIS)
    talking.stop()
    a.sound.say(ANNA, repeat=60)
    b.sound.wait_to_hear(ANNA)

    assert b.do("close") == -1
    wait_for_silence(b)
    stranger = rig.host("stranger").socket()
    for _ in range(300):
        stranger.sendto(os.urandom(172), (a.address, PORT))
    b.open((a.address, PORT), port=PORT + 100, key=KEY)
    b.sound.wait_to_hear(ANNA)
    a.quit()
    b.quit()


def test_speech_survives_loss_repeats_and_reordering(rig):
    a, b = Peer(rig, "a"), Peer(rig, "b")
    proxy = ImpairingProxy(rig.host("path"), (b.address, PORT), jitter=0.01, loss=0.02, duplicate=0.05, reorder=0.05)
    a.open(proxy.address, key=KEY)
    b.open(proxy.address, key=KEY)
    a.sound.say(ANNA, repeat=60)
    b.sound.wait_to_hear(ANNA, threshold=0.55)


def test_sound_goes_on_after_the_process_has_been_starved(rig):
    a, b = Peer(rig, "a"), Peer(rig, "b")
    connect(a, b)
    for stall in range(30):
        for number in signal.SIGSTOP, signal.SIGCONT:
            a.process.signal(number)
            time.sleep(0.02 + stall / 300)
    b.sound.say(BORIS, repeat=60)
    a.sound.wait_to_hear(BORIS)


def test_conference_with_mute_music_and_recording(rig):
    host, b, c = Peer(rig, "host"), Peer(rig, "b"), Peer(rig, "c")
    for number, guest in enumerate([b, c]):
        host.open((guest.address, PORT), guest.host.name, port=PORT + 2 * number, conference=1)
        guest.open((host.address, PORT + 2 * number))
    path = host.host.folder / "call.wav"
    assert host.do("record", "b", path=path)

    own_speaker = b.sound.listen()
    talking = b.sound.say(BORIS, repeat=60)
    host.sound.wait_to_hear(BORIS)
    c.sound.wait_to_hear(BORIS)
    assert level(own_speaker.stop()) < 20
    talking.stop()

    host.sound.say(ANNA, repeat=60)
    b.sound.wait_to_hear(ANNA)
    host.do("mute", "b")
    wait_for_silence(b)
    c.sound.wait_to_hear(ANNA)
    host.do("stoprecord", "b")
    assert [host.host.run("soxi", flag, path).stdout.strip() for flag in ("-r", "-c", "-b")] == ["8000", "1", "16"]
    assert int(host.host.run("soxi", "-s", path).stdout) * 2 + 44 == path.stat().st_size
    assert min(likeness(decode(path), spoken) for spoken in (ANNA, BORIS)) > 0.55

    music = speech("Please hold the line, your call matters")
    music.tofile(raw := host.host.folder / "music.raw")
    host.host.run("sox", "-r", "8000", "-e", "signed", "-b", "16", raw, "-r", "22050", path)
    host.do("music", "c", path=path)
    c.sound.wait_to_hear(music, threshold=0.8)


def test_a_call_opened_on_hold_sends_not_one_frame_of_the_microphone_until_it_is_resumed(rig):
    a, b = Peer(rig, "a"), Peer(rig, "b")
    connect(a, b)  # The microphone is running, and heard.
    a.sound.say(ANNA, repeat=60)
    b.sound.wait_to_hear(ANNA)
    with wave.open(str(music := a.host.folder / "quiet.wav"), "wb") as quiet:
        quiet.setnchannels(1), quiet.setsampwidth(2), quiet.setframerate(RATE)
        quiet.writeframes(bytes(2 * RATE))

    caller = rig.host("caller").socket()
    a.open(caller.getsockname(), "early", port=PORT + 2, codec="PCMU", plain=1, heldwith=music)
    assert max(level(pcmu(caller.recv(2048))) for _ in range(150)) < 10
    a.do("resume", "early")
    wait_until(lambda: level(pcmu(caller.recv(2048))) > 300, "the microphone")


def test_a_loudspeakers_echo_is_not_sent_back(rig):
    a, b = Peer(rig, "a"), Peer(rig, "b", speaker="Room")  # What b plays reaches its own microphone.
    b.do("speaker", percent=70)
    connect(a, b)
    room, returned = b.sound.listen("room.monitor"), a.sound.listen()
    a.sound.say(ANNA, repeat=60)

    def cancelled():
        echo = level(room.samples()[-len(ANNA):])
        return len(room.samples()) > 2 * len(ANNA) and echo > 200 and level(returned.samples()[-len(ANNA):]) < echo / 10

    wait_until(cancelled, "the echo to fall by 20 dB", interval=0.3)


def test_voice_message_and_volumes(rig):
    a = Peer(rig, "a")
    path = a.host.folder / "message.wav"
    a.do("speaker", percent=40)
    assert str(102 * 256) in a.sound.pactl("get-sink-volume", "speaker")
    a.do("microphone", percent=90)
    assert a.do("voice", path=path)
    wait_until(lambda: str(229 * 256) in a.sound.pactl("get-source-volume", "microphone"), "the microphone's volume")
    a.sound.say(ANNA, repeat=60)
    wait_until(lambda: likeness(np.fromfile(path, np.int16), ANNA) > 0.6, "speech in the file", interval=0.3)

    # Ending the message must not take the device from a call that began meanwhile.
    listener = rig.host("b").socket()
    a.open(listener.getsockname())
    a.do("stopvoice")
    assert microphone_in_use(a)
    with wave.open(str(path)) as message:
        assert message.getnframes() > RATE
    assert not a.do("voice", path=path)
    a.do("close")
    wait_until(lambda: not microphone_in_use(a), "the microphone's release")


def test_a_call_leaves_the_microphone_at_the_level_that_the_user_chose(rig):
    a, b = Peer(rig, "a", "", "", ""), Peer(rig, "b")
    a.sound.pactl("set-source-volume", "microphone", "26000")
    volume = lambda: int(a.sound.pactl("get-source-volume", "microphone").split("/")[0].split()[-1])
    connect(a, b)
    a.sound.say(ANNA, repeat=20)
    b.sound.wait_to_hear(ANNA)
    assert volume() <= 26000
    # What another program does to the level meanwhile is undone.
    a.sound.pactl("set-source-volume", "microphone", "40000")
    wait_until(lambda: volume() <= 26000, "the call's own level again")
    a.do("close")
    wait_until(lambda: volume() == 26000, "the level from before the call")

    # The user's own level is the call's ceiling, and stays.
    a.do("microphone", percent=30)
    a.open((b.address, PORT))
    wait_until(lambda: volume() == 76 * 256, "the user's level")
    a.do("close")
    # The keeper puts the level back on its own thread, after the call has gone.
    wait_until(lambda: volume() == 76 * 256, "the user's level after the call")


def test_a_missing_or_vanishing_device_gives_silence_and_the_next_call_recovers(rig):
    assert rig.host("mute").run(program("audio-peer"), "", "key", input="open call\n").stdout == "ready 0\ndone 0\n"

    a, b = Peer(rig, "a"), Peer(rig, "b")
    connect(a, b)
    b.sound.say(BORIS, repeat=60)
    a.sound.wait_to_hear(BORIS)
    a.sound.stop()
    for command in "hold", "resume", "close":
        a.do(command)
    a.open((b.address, PORT))
    assert not a.do("voice", path=a.host.folder / "message.wav")
    a.do("close")

    a.sound.start()
    a.open((b.address, PORT))
    a.sound.wait_to_hear(BORIS)
    a.quit()


def test_hanging_up_on_a_frozen_sound_server_ends_the_call_and_the_next_one_is_heard(rig):
    a, b = Peer(rig, "a"), Peer(rig, "b")
    connect(a, b)
    b.sound.say(BORIS, repeat=60)
    a.sound.wait_to_hear(BORIS)
    a.sound.signal(signal.SIGSTOP)
    a.do("close")
    a.sound.signal(signal.SIGCONT)

    a.open((b.address, PORT))
    a.sound.wait_to_hear(BORIS)
    a.quit()
