"""What the service keeps: recorded messages and catalogues, through the real windows."""

import json
import socket

from rig.desktop import fill_disk, friends
from rig.films import BLUE, RED, make_film, see_colour
from rig.nginx import Nginx
from rig.radio import Station
from rig.sound import make_mp3, speech

WORDS = "Please call me back as soon as you can"
VIEWER_CENTRE = (190, 190)


def leave(sender, receiver, kind, length):
    sender.act(receiver, kind)
    sender.main.click("Record")
    sender.main.see(length)
    sender.go("Stop", "Send")
    sender.main.see("has been sent")


def test_a_voice_message_is_left_played_and_deleted(rig):
    alice, bob = friends(rig, "alice", "bob")
    words = speech(WORDS)
    bob.go("Inbox", "Voice messages")
    messages = bob.window("VOICEMSG")
    messages.see("No voice messages")
    alice.sound.say(words, repeat=50)
    leave(alice, bob, "Voice message", "0:09")
    messages.click("Play")
    bob.sound.wait_to_hear(words)
    messages.click("Delete")
    messages.see("No voice messages")


def test_a_voice_message_that_a_full_disk_cannot_keep_is_told_and_played_later(rig):
    alice, bob = friends(rig, "alice", "bob")
    words = speech(WORDS)
    alice.sound.say(words, repeat=50)
    leave(alice, bob, "Voice message", "0:09")
    bob.go("Inbox", "Voice messages")
    messages = bob.window("VOICEMSG")
    small = fill_disk(bob)
    messages.click("Play")
    messages.see("The message cannot be played: there is no room on the disk to keep it.")

    bob.host.run("umount", bob.folder)
    bob.host.run("umount", small)
    messages.click("Play")
    bob.sound.wait_to_hear(words)


def test_a_video_message_is_left_and_played(rig):
    alice, bob = friends(rig, "alice", "bob", options={"alice": [f"--camera-colour={RED:06x}"]})
    leave(alice, bob, "Video message", "0:06")
    bob.go("Inbox", "Video messages")
    bob.window("VIDEOMSGS").click("Play")
    viewer = bob.window("VIEWVIDEO")
    see_colour(viewer, VIEWER_CENTRE, RED)
    viewer.wait_closed()


def test_the_catalogues_are_empty_until_the_service_has_them_and_then_play(rig):
    [alice] = friends(rig, "alice")
    service, words = alice.service, speech(WORDS)
    station = Station(service.host, make_mp3(service.host, "talk.mp3", words, repeat=5).read_bytes())
    (service.data / "files").mkdir(exist_ok=True)
    (service.data / "files/talk.pls").write_text(station.playlist())
    make_film(service.host, service.data / "files/film.asf", 30)
    film = [{"name": "The sea", "url": "files/film.asf"}]

    windows = {"Stocks": "STOCKS", "News feeds": "RSS", "Internet radio": "IRADIO", "Internet TV": "IPTV",
               "Archived videos": "ARCHIVEDVIDEOS"}
    for title, name in windows.items():
        alice.go("Explore", title)
        empty = alice.window(name)
        empty.see("The service")
        empty.close()
        empty.wait_closed()

    def show(title, catalogue, items):
        (service.data / f"{catalogue}.json").write_text(json.dumps(items))
        alice.go(title)
        return alice.window(windows[title])

    show("Stocks", "quotes", [{"symbol": "EXM", "name": "Example", "price": 12.5, "change": -0.25}]).see("-0.25")
    feeds = [{"name": "Town", "items": [{"title": "<b>Fair</b>", "text": "On Sunday.", "url": "http://example.org/"}]}]
    news = show("News feeds", "feeds", feeds)
    news.see("<b>Fair</b>")
    news.click("Read in the browser")  # The host has no browser.
    news.see("No browser could be started. Install one to read http://example.org/")

    radio = show("Internet radio", "stations", [{"name": "Talk", "url": "files/talk.pls"}])
    radio.click("Talk")
    alice.sound.wait_to_hear(words)
    radio.click("Stop")
    alice.sound.wait_for_silence()

    # A channel under TLS is played under TLS, with the system's trust; its plain port leads nowhere.
    nginx = Nginx(rig.host("television"))
    make_film(nginx.host, nginx.root / "sea.asf", 30)
    nginx.host.drop("tcp dport 80")
    bundle = "/etc/ssl/certs/ca-certificates.crt"
    alice.host.replace_file(bundle, open(bundle).read() + nginx.certificate.read_text())
    television = show("Internet TV", "channels", [{"name": "The sea", "url": nginx.url("sea.asf", secure=True)}])
    television.click("The sea")
    see_colour(television, (500, 300), BLUE)
    television.close()

    show("Archived videos", "archive", film).click("The sea")
    see_colour(alice.window("VIEWVIDEO"), VIEWER_CENTRE, BLUE)


def test_the_radio_says_how_its_station_is_doing(rig):
    [alice] = friends(rig, "alice")
    service, words = alice.service, speech(WORDS)
    station = Station(service.host, make_mp3(service.host, "talk.mp3", words, repeat=5).read_bytes())
    nginx = Nginx(rig.host("web"))
    quiet = rig.host("quiet").socket(socket.SOCK_STREAM)
    quiet.listen()  # It accepts, and says nothing.
    playlists = {"talk.pls": station.playlist(), "stalled.pls": station.playlist("stalled"),
                 "quiet.pls": "[playlist]\nn=1\nFile1=http://%s:%d/\n" % quiet.getsockname()}
    for name, text in playlists.items():
        (nginx.root / name).write_text(text)
    stations = [{"name": "Talk", "url": nginx.url("talk.pls")}, {"name": "Closed", "url": f"{nginx.url()[:-1]}:9/"},
                {"name": "Stalled", "url": nginx.url("stalled.pls")}, {"name": "Quiet", "url": nginx.url("quiet.pls")}]
    (service.data / "stations.json").write_text(json.dumps(stations))
    alice.go("Explore", "Internet radio")
    radio = alice.window("IRADIO")

    radio.click("Talk")
    alice.sound.wait_to_hear(words)
    radio.see("Tuned to Talk")
    assert station.connections == 1

    # The station that played stops at once, also for one that cannot be reached.
    radio.click("Closed")
    radio.see("Closed is not playing")
    radio.see("The station cannot be reached")
    alice.sound.wait_for_silence()

    radio.click("Stalled")
    radio.see("Buffering Stalled")
    radio.see("The station cannot be reached")
    radio.click("Quiet")
    radio.see("Connecting to Quiet")
    radio.see("Quiet is not playing")
    radio.click("Stop")
    radio.see("Choose a station")
    radio.see_no("cannot be reached")


def test_a_film_that_cannot_be_played_says_so(rig):
    [alice] = friends(rig, "alice", sound=False)
    service = alice.service
    (service.data / "files").mkdir(exist_ok=True)
    (service.data / "files/page.html").write_text("<html><body><p>No film here.</p></body></html>\n")
    broken = [{"name": "Gone", "url": "files/gone.asf"}, {"name": "Page", "url": "files/page.html"}]
    for catalogue in "channels", "archive":
        (service.data / f"{catalogue}.json").write_text(json.dumps(broken))

    alice.go("Explore", "Internet TV")
    television = alice.window("IPTV")
    for name in "Gone", "Page":
        television.click(name)
        television.see(f"{name} cannot be played now.")
    television.click("Stop")
    television.see_no("cannot be played")
    television.close()

    alice.go("Archived videos")
    for name in "Gone", "Page":
        alice.window("ARCHIVEDVIDEOS").click(name)
        viewer = alice.window("VIEWVIDEO")
        viewer.see("This video cannot be played")
        viewer.click("Close")
        viewer.wait_closed()
