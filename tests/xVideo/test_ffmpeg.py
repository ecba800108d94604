"""Our RTP payload formats against ffmpeg's, in both directions."""

import hashlib

import pytest
from rig import program, wait_until

PORT = 6000
PICTURE_BYTES = 352 * 288 * 3 // 2
FFMPEG = ["ffmpeg", "-nostdin", "-v", "error", "-threads", "1"]
RAW = ["-vsync", "passthrough", "-f", "rawvideo", "-pix_fmt", "yuv420p"]

# SDP name: payload type, bare stream format, how ffmpeg encodes it, and how it packs it.
CODECS = {
    # Every group of blocks must fit a packet: in cutting one, ffmpeg sometimes writes a header of all ones.
    "H263": (34, "h263", "-c:v h263 -ps 100 -qmin 12", "-rtpflags rfc2190"),
    "H263-1998": (97, "h263", "-c:v h263p -ps 700", ""),
    "MP4V-ES": (98, "m4v", "-c:v mpeg4", ""),
    "H264": (99, "h264", "-c:v libx264 -tune zerolatency -profile:v baseline -slice-max-size 1000",
             "-rtpflags h264_mode0"),
}


def digests(path):
    data = path.read_bytes() if path.exists() else b""
    ends = range(PICTURE_BYTES, len(data) + 1, PICTURE_BYTES)
    return [hashlib.md5(data[end - PICTURE_BYTES:end]).hexdigest() for end in ends]


def decoded_directly(host, container):
    host.run(*FFMPEG, "-f", container, "-i", "stream", *RAW, "direct.yuv")
    return digests(host.folder / "direct.yuv")


@pytest.mark.parametrize("codec", CODECS)
def test_ffmpeg_receives_our_video(rig, codec):
    payload_type, container, _, _ = CODECS[codec]
    host = rig.host("ann")
    rtpmap = f"a=rtpmap:{payload_type} {codec}/90000\n" if payload_type >= 96 else ""
    (host.folder / "call.sdp").write_text(f"v=0\nc=IN IP4 127.0.0.1\nm=video {PORT} RTP/AVP {payload_type}\n{rtpmap}")
    ffmpeg = host.start(*FFMPEG, "-protocol_whitelist", "file,udp,rtp", "-buffer_size", "4000000",
                        "-analyzeduration", "200000", "-i", "call.sdp", *RAW, "received.yuv")
    host.wait_for_port(PORT, "udp")

    peer = host.start(program("video-peer"))
    peer.send(f"send {codec} {payload_type} stream 60")
    peer.expect("^send")
    wait_until(lambda: len(digests(host.folder / "received.yuv")) >= 30, "ffmpeg's pictures")
    ffmpeg.kill()

    # It may leave out some, but shows no other and keeps the order.
    direct = iter(decoded_directly(host, container))
    assert all(picture in direct for picture in digests(host.folder / "received.yuv"))


@pytest.mark.parametrize("codec", CODECS)
def test_we_decode_video_from_ffmpeg(rig, codec):
    payload_type, container, encoding, packing = CODECS[codec]
    host = rig.host("ann")
    peer = host.start(program("video-peer"))
    peer.send(f"receive {codec} {payload_type} received.yuv 20")
    host.wait_for_port(PORT, "udp")

    output = ["-threads", "1", "-pix_fmt", "yuv420p", "-b:v", "600k", "-g", "10", "-frames:v", "20", *encoding.split()]
    host.run(*FFMPEG, "-re", "-f", "lavfi", "-i", "testsrc2=size=cif:rate=30", *output, "-f", container, "stream",
             *output, *packing.split(), "-payload_type", payload_type, "-f", "rtp",
             f"rtp://127.0.0.1:{PORT}?pkt_size=1372")
    peer.expect("^receive")
    assert digests(host.folder / "received.yuv") == decoded_directly(host, container)
