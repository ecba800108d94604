"""The device pages against a real PulseAudio."""

from rig import program
from rig.sound import SoundServer, speech


def test_lists_volumes_and_meter(rig):
    server = SoundServer(rig.host("a"))
    server.pactl("load-module", "module-null-sink", "sink_name=odd", "sink_properties=device.description=R&D<1>")
    probe = server.host.start(program("devices-probe"), "Microphone", "room")
    probe.expect("^<Device>Microphone</Device> current Microphone$")
    probe.expect("^<Device>Speaker</Device><Device>Room</Device><Device>R&amp;D&lt;1&gt;</Device> current Speaker$")

    # Selecting forgives the letter case; the check of the configuration does not.
    probe.expect(r"checked 1 \[Microphone\] \[\]")
    assert "32767" in server.pactl("get-sink-volume", "room")
    assert "65536" in server.pactl("get-sink-volume", "speaker")
    assert "65536" in server.pactl("get-source-volume", "microphone")  # It had that volume already.

    server.pactl("set-sink-volume", "room", "100%")
    probe.expect("level 0")
    server.say(speech("Testing the microphone"), repeat=30)
    probe.expect("level [3-9]")
    probe.close_input()
    assert probe.wait() == 0


def test_without_sound_the_lists_say_so_and_the_names_go(rig):
    lines = rig.host("a").run(program("devices-probe"), "Microphone", "Speaker", input="").stdout.splitlines()
    assert lines == ["<Device>No Device Found</Device> current No Device Found"] * 2 + ["checked 1 [] []"]
