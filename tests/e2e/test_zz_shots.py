from rig.desktop import friends


def test_shots(rig):
    [alice] = friends(rig, "alice", sound=False)
    windows = {("Explore", "Stocks"): "STOCKS", ("Explore", "News feeds"): "RSS", ("Explore", "Internet radio"): "IRADIO",
               ("Explore", "Internet TV"): "IPTV", ("Explore", "Archived videos"): "ARCHIVEDVIDEOS",
               ("Explore", "My albums"): "MYALBUMS", ("Inbox", "Voice messages"): "VOICEMSG",
               ("Inbox", "Video messages"): "VIDEOMSGS"}
    for path, name in windows.items():
        alice.go(*path)
        window = alice.window(name)
        window.screenshot().save(f"/tmp/shot_{name}.png")
        window.resize(10, 10)
        window.screenshot().save(f"/tmp/shot_{name}_min.png")
        window.close()
        window.wait_closed()
