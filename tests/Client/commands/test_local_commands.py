"""Commands that concern one client and its machine."""

import os
import urllib.parse

import pytest
from PIL import Image

from rig import wait_until
from rig.client import Client, command_xml
from rig.nginx import Nginx
from rig.service import Service
from rig.sound import SoundServer
from rig.viewer import install_viewer


@pytest.fixture
def service(rig):
    return Service(rig.host("service"))


@pytest.fixture
def alice(rig, service):
    return Client(rig.host("alice"), service).sign_in()


def test_an_album_survives_a_restart_and_holds_a_hundred_files(alice):
    name = 'Trip "<&'
    files = [alice.host.folder / f"{number:03}: a|b.jpg" for number in range(101)]
    with files[0].open("wb") as large:
        large.truncate(3 << 30)
    stored = alice.folder / f"{alice.id}.album"
    stored.write_text("<SystemDataConfig><ALBUM")

    alice.send("MAIN", "CREATEALBUM", name=name)
    for chosen, answer in (files[:99], "ALBUMDETAILS"), (files[99:100], "ALBUMDETAILS"), (files[100:], "ALBUMERROR"):
        alice.choose(*chosen)
        alice.send("MAIN", "ADDFILESTOALBUM", name=name)
        alice.expect("MYALBUMS", answer)
    assert stored.with_name(stored.name + ".damaged").read_text() == "<SystemDataConfig><ALBUM"

    alice.stop()
    alice.start()
    alice.sign_in().send("MAIN", "SHOWMYALBUMS")
    assert alice.expect("MYALBUMS", "ALBUMLIST").all("albums/album/name") == [name]
    alice.send("MYALBUMS", "GETALBUM", name=name)
    urls = alice.expect("MYALBUMS", "ALBUMDETAILS", size="3072.00 MB").all("files/file/src")
    assert [urllib.parse.unquote(url) for url in urls] == [f"file://{file}" for file in files[:100]]
    alice.send("MYALBUMS", "DELETEFILEFROMALBUM", name=name, file=urls[0])
    assert alice.expect("MYALBUMS", "ALBUMDETAILS", size="0 Bytes").all("files/file/src") == urls[1:]


def test_the_own_picture_can_be_cached_as_a_contact_s(alice):
    def file_of(event):
        return open(urllib.parse.unquote(event["path"].removeprefix("file://")), "rb")

    Image.new("RGB", (600, 400), "teal").save(photo := alice.host.folder / "photo.png")
    for chosen in photo, alice.service.config_file:
        alice.choose(chosen)
        alice.send("MAIN", "GETCUSTOMPICTURE")
    alice.expect("MAIN", "CUSTOMPICTUREERROR")
    form = alice.expect("MAIN", "UPLOADCUSTOMPICTURE", sipid=alice.id)["imgdata"]
    alice.send("MAIN", "CACHEBUDDYIMAGES", sipid0="bob", imgdata0=form)
    with file_of(alice.expect("MAIN", "SHOWCUSTOMPICTURE")) as own, file_of(alice.expect("MAIN", "BUDDYCUSTOMPICPATH")) as cached:
        assert own.read() == cached.read() and Image.open(cached).size == (60, 54)

    alice.send("MAIN", "CACHEBUDDYIMAGES", sipid0="bob", imgdata0="0")
    wait_until(lambda: not os.path.exists(cached.name), "the picture to go")


def test_leaving_a_test_or_a_recording_frees_the_devices(rig, service):
    SoundServer(host := rig.host("alice"))
    alice = Client(host, service).sign_in()

    def expect_devices(state):
        while (event := alice.expect("MAIN", "ALLOWFEATURE")).all("resource/*") != [state, state]:
            assert event

    tests = "SHOWPREFERENCES", "STARTMICROPHONETEST", "STARTCAMERATEST"
    for starts, end in (["STARTVIDEORECORDING"], "CANCELVIDEORECORDING"), (tests, "CANCELPREFERENCES"), (tests, "SAVEPREFERENCES"):
        for command in starts:
            alice.send("MAIN", command, Volume=80)
        expect_devices("locked")
        alice.forget()
        alice.send("MAIN", end)
        expect_devices("unlocked")
    assert not list((alice.folder / "pics").iterdir())


def test_a_file_is_opened_by_its_program_or_refused_with_a_sentence(alice):
    home = alice.host.folder
    viewed = install_viewer(alice.host, "text/plain")
    (text := home / "a&b; $(c).txt").write_text("words")
    (unknown := home / "data.unknown").write_bytes(b"\0\1\2")

    alice.choose(text)
    alice.send("MAIN", "STARTFILETRANSFER", sipid="bob")
    alice.expect_opened("FILETRANSFER")
    for path in text, home / "missing", unknown:
        alice.send_xml("FILETRANSFER", "OPENFILE", f"<x><data><filepath>{path}</filepath></data></x>")
    assert "not found" in alice.expect("FILETRANSFER", "OPENFILEERROR")["error"]
    assert "no application" in alice.expect("FILETRANSFER", "OPENFILEERROR")["error"]
    wait_until(viewed.exists, "the viewer")
    assert viewed.read_text() == str(text)


def test_a_program_slow_to_start_holds_up_neither_the_screens_nor_the_next_file(rig, service):
    host = rig.host("alice")
    (programs := host.folder / "programs").mkdir()
    os.mkfifo(release := host.folder / "release")
    opened = host.folder / "opened"
    # In place of the desktop's own: the first file's program starts only once the test lets it.
    (opener := programs / "gio").write_text(
        f'#!/bin/sh\ncase "$2" in */first) cat {release} >/dev/null ;; esac\necho "$2" >> {opened}\n')
    opener.chmod(0o700)
    alice = Client(host, service, env={"PATH": f"{programs}:{os.environ['PATH']}"})
    for name in "first", "second":
        (host.folder / name).write_text(name)
        alice.send_xml("MAIN", "OPENFILE", f"<x><data><filepath>{host.folder / name}</filepath></data></x>")

    alice.send_xml("MAIN", "PARSEWEATHER", command_xml("PARSEWEATHER", icao="EDDF", info="|EDDF 261420Z 9999 M05/M10|"))
    alice.expect("MAIN", "WEATHERINFO", icao="EDDF")
    wait_until(lambda: opened.exists() and opened.read_text() == f"{host.folder / 'second'}\n", "the second file")
    with open(release, "w"):
        pass
    wait_until(lambda: opened.read_text().endswith("/first\n"), "the first file")


def test_weather_and_the_wait_for_a_network(rig, service):
    alice = Client(rig.host("alice"), service)
    for report, status, temperature in ("24010KT 9999 M05/M10 Q1013", "true", "-5"), ("24010KT 9999 Q1013", "false", "0"):
        alice.send_xml("MAIN", "PARSEWEATHER", command_xml("PARSEWEATHER", icao="EDDF", info=f"|EDDF 261420Z {report}|"))
        alice.expect("MAIN", "WEATHERINFO", icao="EDDF", status=status, temp=temperature)

    alice.host.link_down()
    alice.send("MAIN", "STARTNETWORKCHECK")
    alice.advance(3)
    alice.send("MAIN", "MAINREADY")
    alice.expect("MAIN", "LASTLOGIN")
    assert "NETWORKAVAILABLE" not in [event.name for event in alice.events("MAIN")]
    alice.host.link_up()
    alice.expect("MAIN", "NETWORKAVAILABLE")


@pytest.mark.parametrize("algorithm", [("EC", "-pkeyopt", "ec_paramgen_curve:P-256"), ("RSA",)], ids=lambda words: words[0])
def test_only_an_upgrade_that_the_publisher_signed_is_started(rig, service, algorithm):
    web, host = rig.host("web"), rig.host("alice")
    nginx = Nginx(web, f"location /slow/ {{ alias {web.folder}/nginx/www/; limit_rate 1k; }}")
    installer = f"#!/bin/sh\ntouch {host.folder}/installed\n#" + "x" * 500_000
    for signer in "publisher", "stranger":
        web.run("openssl", "genpkey", "-algorithm", *algorithm, "-out", web.folder / signer)
    for name, signer in ("setup", "publisher"), ("tampered", "publisher"), ("foreign", "stranger"):
        (nginx.root / name).write_text(installer)
        web.run("openssl", "dgst", "-sha256", "-sign", web.folder / signer, "-out", nginx.root / f"{name}.sig", nginx.root / name)
    (nginx.root / "tampered").write_text(installer + "y")
    (nginx.root / "unsigned").write_text(installer)

    def refuse(name):
        alice.send("MAIN", "DOWNLOADUPGRADE", url=nginx.url(name))
        alice.expect("MAIN", "UPGRADEFAILED", reason="Unable to download Upgrade")
        assert not list(host.folder.glob("Documents/Temp/*")), name

    alice = Client(host, service)
    refuse("setup")  # There is no key yet.
    alice.stop()
    key = web.run("openssl", "pkey", "-pubout", "-in", web.folder / "publisher").stdout
    config = alice.folder / "service.cfg"
    config.write_text(config.read_text().replace("<Url>", f"<UpgradeKey>{key}</UpgradeKey><Url>"))
    alice.start()

    # A cancelled download leaves nothing and reports nothing.
    alice.send("MAIN", "DOWNLOADUPGRADE", url=nginx.url("slow/setup"))
    alice.expect("MAIN", "UPGRADEPROGRESS", percent="0.00")
    alice.send("MAIN", "CANCELUPGRADE")
    alice.send("MAIN", "MAINREADY")
    alice.expect("MAIN", "CURRENTVERSION")
    assert "UPGRADEFAILED" not in [event.name for event in alice.events("MAIN")]
    assert not list(host.folder.glob("Documents/Temp/*"))

    alice.send("MAIN", "DOWNLOADUPGRADE", url=nginx.url("slow/setup"))
    alice.send("MAIN", "UPGRADECOMPLETE", file=config)
    for name in "tampered", "foreign", "unsigned", "missing":
        refuse(name)
    assert config.exists() and not (host.folder / "installed").exists()

    alice.send("MAIN", "DOWNLOADUPGRADE", url=nginx.url("setup?from=test"))
    alice.expect("MAIN", "UPGRADEPROGRESS", percent="0.00")
    assert alice.process.wait() == 0
    wait_until((host.folder / "installed").exists, "the installer")
