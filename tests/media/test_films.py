import signal
import socket

import pytest

from rig import program, wait_until
from rig.activity import PORT, VIDEO, start_activity
from rig.films import BLUE, RED, colour_at, describe, is_colour, make_film, make_recording
from rig.nginx import Nginx
from rig.proxy import ImpairingProxy
from rig.sound import RATE, SoundServer, decode, likeness, speech

SPOKEN = speech("The quick brown fox jumps over the lazy dog")


@pytest.fixture
def host(rig):
    return rig.host("player")


def reports(probe):
    return [int(line.split()[0]) for line in probe.lines if line[0].isdigit() and not line.startswith("19 ")]


def pictures(probe):
    return [int(line.split()[1], 16) for line in probe.lines if line.startswith("picture")]


def digests(probe):
    return [line.split()[2] for line in probe.lines if line.startswith("picture")]


def test_a_film_plays_from_a_web_server_and_from_nowhere_else(rig, host):
    sound = SoundServer(host)
    nginx = Nginx(rig.host("web"))
    film = make_film(host, "film.wmv", 3, sound=SPOKEN)
    (nginx.root / "film.wmv").write_bytes(film.read_bytes())
    (nginx.root / "list.m3u8").write_text(f"#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3,\nfile://{film}\n#EXT-X-ENDLIST\n")
    probe = host.start(program("film-probe"))
    for url in nginx.url("missing"), film, f"file://{film}", nginx.url("list.m3u8"), nginx.url("film.wmv", secure=True):
        probe.send(f"play {url}")
        assert probe.expect(r"^(\d+) IPTV")[1] == "58", url

    recording = sound.listen()
    probe.send(f"play {nginx.url('film.wmv')}")
    probe.expect("^54 ")
    assert [code for code in reports(probe)[5:] if code not in (59, 60)] == [65, 53, 54]
    assert len(pictures(probe)) == 75 and all(is_colour(colour, BLUE) for colour in pictures(probe))
    assert likeness(recording.stop(), SPOKEN) > 0.8


def test_a_dash_film_plays_from_the_web_and_reads_no_local_file(rig, host):
    nginx = Nginx(rig.host("web"))
    make_film(host, "film.mp4", 2)
    host.run("ffmpeg", "-v", "error", "-i", "film.mp4", "-c", "copy", "-f", "dash", "film.mpd")
    for segment in host.folder.glob("*.m4s"):
        (nginx.root / segment.name).write_bytes(segment.read_bytes())
    manifest = (host.folder / "film.mpd").read_text()
    (nginx.root / "film.mpd").write_text(manifest)
    (nginx.root / "local.mpd").write_text(manifest.replace("<Period", f"<BaseURL>file://{host.folder}/</BaseURL><Period", 1))
    probe = host.start(program("film-probe"))
    probe.send(f"play {nginx.url('local.mpd')}")
    probe.expect("^58 ")
    assert not pictures(probe)
    probe.send(f"play {nginx.url('film.mpd')}")
    probe.expect("^54 ")
    assert len(pictures(probe)) == 50 and all(is_colour(colour, BLUE) for colour in pictures(probe))


def test_a_sound_with_a_cover_is_no_film(rig, host):
    SoundServer(host)
    nginx = Nginx(rig.host("web"))
    host.run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=1", "-f", "lavfi", "-i", f"color=0x{BLUE:06X}:s=64x64:d=1",
             "-map", 0, "-map", 1, "-frames:v", 1, "-c:a", "aac", "-c:v", "png", "-disposition:v", "attached_pic",
             "sound.m4a", input="")
    (nginx.root / "sound.m4a").write_bytes((host.folder / "sound.m4a").read_bytes())
    probe = host.start(program("film-probe"))
    probe.send(f"play {nginx.url('sound.m4a')}")
    probe.expect("^54 ")
    assert reports(probe) == [53, 54] and not pictures(probe)


def test_a_silent_server_holds_nothing_up(host):
    server = host.socket(socket.SOCK_STREAM)
    server.listen(100)
    url = "http://%s:%d/film" % server.getsockname()
    probe = host.start(program("film-probe"))
    probe.send(f"play {url}")
    with server.accept()[0]:
        probe.send("stop")
        probe.expect("^55 ")
    assert reports(probe) == [55]
    for _ in range(20):
        probe.send(f"play {url}\nstop\nplay {url}")
    probe.close_input()
    assert probe.wait() == 0
    assert 58 not in reports(probe), "a stop, or the player's end, was told as a failure"


@pytest.mark.parametrize("name", ["film.avi", "film.mpg", "film.mov", "film.wmv", "tiny.avi"])
def test_a_peers_film_starts_before_it_has_arrived_and_buffers(rig, host, name):
    sender = rig.host("sender")
    tiny = name.startswith("tiny")
    options = {"film.mov": ["-c:v", "mpeg4"], "tiny.avi": ["-q:v", 31]}.get(name, [])
    size = make_film(sender, name, 0.2 if tiny else 5, *options).stat().st_size
    assert size < 20_000 if tiny else size > 600_000
    proxy = ImpairingProxy(rig.host("path"), (sender.address, PORT))
    sending = start_activity(sender, "send", VIDEO, proxy.outer_address, name)
    # An MPEG file's tail, where its length is read, is a third of this one.
    limit = size * (0.75 if name == "film.mpg" else 0.4)

    def stall(data, forward):
        """The sender is frozen too, or it would give up on the silent path before a slow player has run dry."""
        passes = forward or int.from_bytes(data[:4], "big") < limit
        if not passes:
            sending.signal(signal.SIGSTOP)
        return passes

    proxy.filter = None if tiny else stall
    probe = host.start(program("film-probe"))
    probe.send(f"receive {host.address}:{PORT} %s:%d" % proxy.address)
    if not tiny:
        probe.expect("^59 ")
        wait_until(lambda: pictures(probe), "a picture")
        proxy.filter = None
        sending.signal(signal.SIGCONT)
    probe.expect("^54 ")
    sending.expect("^15 ")
    assert reports(probe)[:3] == ([53, 54] if tiny else [53, 59, 60])
    assert len(pictures(probe)) == (5 if tiny else 125) and all(is_colour(colour, BLUE) for colour in pictures(probe))

    # The same pictures as the file's own.
    streamed = digests(probe)
    (host.folder / name).write_bytes((sender.folder / name).read_bytes())
    probe.send(f"open {name}")
    probe.expect("^54 IPTV")
    assert digests(probe)[len(streamed):] == streamed


def test_a_recorded_call_is_exported_or_said_not_to_be(host):
    make_recording(host, SPOKEN, 2)
    probe = host.start(program("film-probe"))
    probe.send("export")
    probe.expect("exported 1")
    film = describe(host, "call.wmv")
    assert film["format"]["format_name"] == "asf" and abs(float(film["format"]["duration"]) - len(SPOKEN) / RATE) < 0.3
    assert [(stream["width"], stream["height"]) for stream in film["streams"] if "width" in stream] == [(320, 240)]
    assert is_colour(colour_at(host, "call.wmv", 1.7, 160, 60), BLUE)
    assert is_colour(colour_at(host, "call.wmv", 0.5, 160, 180), 0)
    assert is_colour(colour_at(host, "call.wmv", 1.7, 160, 180), RED)
    assert likeness(decode(host.folder / "call.wmv"), SPOKEN) > 0.8

    full = host.folder / "full"
    full.mkdir()
    host.run("mount", "-t", "tmpfs", "-o", "size=8k", "tmpfs", full)
    probe.send(f"export {full}/")
    probe.expect("exported 0")
    assert host.run("ls", full).stdout == ""


def test_the_webcam_recorder_needs_a_microphone(host):
    deaf = host.start(program("film-probe"))
    deaf.send("record message 100")
    deaf.expect("recorded 0")
    assert not (host.folder / "message").exists()

    # The configured microphone is gone, and another's name begins with its own: the default one is taken.
    sound = SoundServer(host)
    sound.pactl("load-module", "module-remap-source", "master=speaker.monitor", "source_name=desk",
                "source_properties=\"device.description='Desk microphone'\"")
    sound.say(SPOKEN, repeat=20)
    probe = host.start(program("film-probe"))
    probe.send("record message 6000 Desk")
    probe.expect("recorded 1")
    assert pictures(probe) and is_colour(colour_at(host, "message", 1, 160, 160), BLUE)
    assert likeness(decode(host.folder / "message"), SPOKEN) > 0.7
