import socket
import wave

import numpy as np
import pytest

from rig import ROOT, program, wait_until
from rig.activity import AUDIO, PORT, codes, start_activity
from rig.nginx import Nginx
from rig.proxy import ImpairingProxy
from rig.radio import Station
from rig.sound import RATE, SoundServer, correlation, decode, level, likeness, speech

SPOKEN = speech("The quick brown fox jumps over the lazy dog")
OTHER = speech("Nobody would say any of these words", "en+f3")


@pytest.fixture
def host(rig):
    return rig.host("player")


def encode(host, name, *options, samples=SPOKEN):
    host.run("ffmpeg", "-v", "error", "-y", "-f", "s16le", "-ar", RATE, "-i", "-", *options, name,
             input=samples.tobytes(), text=False)
    return host.folder / name


def ask(probe, line):
    probe.send(line)
    return probe.expect("^" + " ".join(line.split()[:2]) + r" (\d)")[1] == "1"


def test_decoding_matches_ffmpeg_to_the_last_sample(host):
    probe = host.start(program("sound-player-probe"))
    for name, rate, channels, options in [
            ("mono.mp3", 22050, 1, ["-write_xing", 0]),
            ("tagged.mp3", 44100, 2, ["-q:a", 4, "-write_id3v1", 1, "-metadata", "title=Fox"]),
            ("wide.wav", 44100, 2, []), ("narrow.wav", 8000, 1, ["-c:a", "pcm_u8"])]:
        path = encode(host, name, "-ar", rate, "-ac", channels, *options)
        if name == "wide.wav":
            path.write_bytes(path.read_bytes() + b"junk\4\0\0\0LOUD")
        probe.send(f"decode {name} out")
        reported = probe.expect(rf"decoded {rate} {channels} (\S+) (.*)")
        assert abs(float(reported[1]) - len(SPOKEN) / RATE) < 0.2
        assert reported[2] == {"mono.mp3": "mono", "tagged.mp3": "Fox"}.get(name, "")

        ours = (host.folder / "out").read_bytes()
        form = "u8" if name == "narrow.wav" else "s16le"
        theirs = host.run("ffmpeg", "-v", "error", "-i", name, "-f", form, "-", text=False).stdout
        if name.endswith(".wav"):
            assert ours == theirs
        else:
            assert correlation(np.frombuffer(ours, np.int16), np.frombuffer(theirs, np.int16)) > 0.999

    encode(host, "wrapped.wav", "-ar", 44100, "-c:a", "libmp3lame")
    probe.send("decode wrapped.wav out")
    probe.expect("decoded 44100 1")

    encode(host, "deep.wav", "-ar", 44100, "-c:a", "pcm_s24le")
    encode(host, "surround.wav", "-ar", 44100, "-ac", 6)
    encode(host, "raw.aiff", "-ar", 44100)
    (host.folder / "endless.wav").write_bytes(b"RIFF\0\0\0\0WAVEfmt \xff\xff\xff\xff" + bytes(16))
    for name in "deep.wav", "surround.wav", "raw.aiff", "endless.wav":
        probe.send(f"decode {name} out")
        assert probe.expect("decoded (.*)")[1] == "nothing", name


def test_sounds_overlap_and_stop_alone(host):
    sound = SoundServer(host)
    encode(host, "ring.mp3", "-ar", 22050, "-b:a", "64k")
    encode(host, "notice.wav", samples=OTHER)
    probe = host.start(program("sound-player-probe"))
    recording = sound.listen()
    assert ask(probe, "loop ring ring.mp3") and ask(probe, "play notice notice.wav")
    assert not ask(probe, "play again ring.mp3") and not ask(probe, "stop unknown")
    wait_until(lambda: not ask(probe, "playing notice"), interval=0.2)
    assert likeness(recording.stop(), OTHER) > 0.5

    sound.wait_to_hear(SPOKEN, 0.9)
    assert ask(probe, "stop ring") and not ask(probe, "playing ring")
    recording = sound.listen()
    wait_until(lambda: len(recording.samples()) > RATE and level(recording.samples()[-RATE // 2:]) < 5)


def test_a_sound_that_cannot_play_lets_its_handle_and_file_go(host):
    encode(host, "ring.mp3")
    probe = host.start(program("sound-player-probe"))
    # Without a sound server another round of the loop would only fail again.
    assert ask(probe, "loop ring ring.mp3")
    wait_until(lambda: not ask(probe, "playing ring"), interval=0.2)
    for handle in "gone", "again":
        assert ask(probe, f"play {handle} missing.mp3")
        wait_until(lambda: not ask(probe, f"playing {handle}"), interval=0.2)


def test_a_cut_file_loops_without_noise(host):
    sound = SoundServer(host)
    path = encode(host, "cut.wav", samples=np.full(RATE // 4, 200, np.int16))
    path.write_bytes(path.read_bytes()[:-1])
    probe = host.start(program("sound-player-probe"))
    recording = sound.listen()
    assert ask(probe, "loop ring cut.wav")
    wait_until(lambda: np.count_nonzero(recording.samples()) > RATE)
    assert np.abs(recording.stop()).max() < 1000


def test_a_sound_is_heard_whole_from_its_first_sample_in_every_round(host):
    # At the speaker's own rate nothing between resamples it, so what is heard is what the file holds.
    sound, rate = SoundServer(host), 48000
    noise = np.random.default_rng(7).integers(1000, 8000, rate // 2) * np.random.default_rng(8).choice([-1, 1], rate // 2)
    with wave.open(str(host.folder / "noise.wav"), "wb") as file:
        file.setparams((1, 2, rate, 0, "NONE", ""))
        file.writeframes(noise.astype("<i2").tobytes())
    probe = host.start(program("sound-player-probe"))
    recording = sound.listen(rate=rate)
    assert ask(probe, "loop noise noise.wav")
    # Whatever silence comes before or between the rounds, every sample of each comes in its place.
    wait_until(lambda: np.count_nonzero(recording.samples()) > 2 * len(noise))
    assert ask(probe, "stop noise")
    heard = recording.stop()
    heard = heard[heard != 0]
    rounds = len(heard) // len(noise)
    assert rounds >= 2 and np.array_equal(heard[:rounds * len(noise)], np.tile(noise, rounds))


def test_every_tone_decodes_and_the_digits_are_true(host):
    probe = host.start(program("sound-player-probe"))
    for path in (ROOT / "Tones").rglob("*.*"):
        probe.send(f"decode {path} out")
        assert probe.expect("decoded (.*)")[1] != "nothing", path
    for key, frequencies in ("1", [697, 1209]), ("0", [941, 1336]), ("P", [941, 1477]):
        spectrum = np.abs(np.fft.rfft(decode(ROOT / f"Tones/dtmf/{key}.wav"), RATE))
        assert np.allclose([spectrum[:1000].argmax(), 1000 + spectrum[1000:].argmax()], frequencies, atol=2)


def test_radio(rig, host):
    sound = SoundServer(host)
    station = Station(rig.host("station"), encode(host, "a.mp3", "-ar", 44100, "-b:a", "128k").read_bytes())
    nginx = Nginx(rig.host("web"))
    quiet = rig.host("quiet").socket(socket.SOCK_STREAM)
    quiet.listen()  # It accepts, and says nothing.
    playlists = {"stalled.pls": station.playlist("stalled"), "good.m3u": f"#EXTM3U\n#EXTINF:-1\n{station.url}moved\n#EXTINF",
                 "local.pls": f"[playlist]\nn=1\nFile1={host.folder}/a.mp3\n", "bare": station.url,
                 "direct.pls": station.playlist(),
                 "quiet.pls": "[playlist]\nn=1\nFile1=http://%s:%d/\n" % quiet.getsockname()}
    for name, text in playlists.items():
        (nginx.root / name).write_text(text)
    probe = host.start(program("sound-player-probe"))
    for name in "local.pls", "bare", "missing":
        probe.send(f"radio {nginx.url(name)}")
        assert probe.expect(r"event (\d+)")[1] == "58"

    # A tone plays beside a station that keeps the player waiting, and the station's listener hears nothing of it.
    probe.send(f"radio {nginx.url('stalled.pls')}")
    probe.expect("station Rig FM")
    recording = sound.listen()
    assert ask(probe, f"play tone {ROOT}/Tones/online.mp3")
    wait_until(lambda: not ask(probe, "playing tone"), interval=0.2)
    assert level(recording.stop()) > 50
    probe.send("silence")
    assert probe.expect(r"event (\d+)")[1] == "55"

    probe.send(f"radio {nginx.url('good.m3u')}")
    probe.expect("title A song$")
    sound.wait_to_hear(SPOKEN, 0.97)
    probe.expect("event 53")

    # One connection serves the decoders tried on a station, and a new station stops the old one at once.
    connections = station.connections
    probe.send(f"radio {nginx.url('direct.pls')}")
    assert probe.expect(r"event (\d+)")[1] == "55"
    assert probe.expect(r"event (\d+)")[1] == "53" and station.connections == connections + 1
    sound.wait_to_hear(SPOKEN, 0.97)
    probe.send(f"radio {nginx.url()[:-1]}:9/closed.pls")
    assert [probe.expect(r"event (\d+)")[1] for _ in range(2)] == ["55", "58"]
    sound.wait_for_silence()
    probe.send(f"radio {nginx.url('quiet.pls')}")
    assert probe.expect(r"event (\d+)")[1] == "58"
    probe.close_input()
    assert probe.wait() == 0


@pytest.mark.parametrize("name, options", [("a.wav", ["-ac", 2]), ("a.mp3", ["-b:a", "320k"])])
def test_a_peers_stream_plays_before_it_has_arrived_and_is_acknowledged(rig, host, name, options):
    sound = SoundServer(host)
    sender = rig.host("sender")
    content = encode(sender, name, "-ar", 44100, *options).read_bytes()
    assert b"LIST" in content[:100] if name.endswith(".wav") else len(content) > 100_000
    proxy = ImpairingProxy(rig.host("path"), (sender.address, PORT))
    # Half the file is held back, and the sound must start from the half that has come.
    proxy.filter = lambda data, forward: forward or int.from_bytes(data[:4], "big") < len(content) // 2
    recording = sound.listen()
    sending = start_activity(sender, "send", AUDIO, proxy.outer_address, name)
    receiving = start_activity(host, "receive", AUDIO, proxy.address, "")
    receiving.expect("^59 ")
    proxy.filter = None
    receiving.expect("^54 ")
    sending.expect("^15 ")
    assert codes(receiving)[:3] == [53, 59, 60] and likeness(recording.stop(), SPOKEN) > 0.9
