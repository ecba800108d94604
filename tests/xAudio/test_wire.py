"""Our packets, read by programs and ciphers that are not ours."""

import base64
import hmac
import struct
import subprocess
import warnings

import numpy as np
import pytest
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

from peers import MEDIA_KEY, PORT, Peer
from rig import wait_until
from rig.sound import decode, likeness, speech

SPOKEN = speech("Every packet on the wire is read")


@pytest.fixture
def peer(rig):
    peer = Peer(rig, "a")
    peer.sound.say(SPOKEN, repeat=60)
    return peer


# With FFmpeg's own decoders, none of which shares code with the libraries that we encode with.
FORMATS = [
    ("PCMU", 0, "PCMU/8000", "pcm_mulaw"),
    ("PCMA", 8, "PCMA/8000", "pcm_alaw"),
    ("GSM-FR", 3, "GSM/8000", "gsm"),
    ("G729", 18, "G729/8000", "g729"),
    ("ILBC", 117, "iLBC/8000\na=fmtp:117 mode=30", "ilbc"),
    ("SPEEX", 102, "speex/8000", "speex"),
    ("AMRNB", 103, "AMR/8000\na=fmtp:103 octet-align=1", "amrnb"),
    ("L16", 11, "L16/44100/1", "pcm_s16be"),
]


@pytest.mark.parametrize("codec, number, rtpmap, decoder", FORMATS, ids=[codec for codec, *_ in FORMATS])
def test_ffmpeg_decodes_what_we_send(rig, peer, codec, number, rtpmap, decoder):
    other = rig.host("b")
    sdp, heard = other.folder / "call.sdp", other.folder / "heard.raw"
    sdp.write_text(f"v=0\nc=IN IP4 {other.address}\nm=audio {PORT} RTP/AVP {number}\na=rtpmap:{number} {rtpmap}\n")
    heard.touch()
    other.start("ffmpeg", "-nostdin", "-v", "error", "-protocol_whitelist", "file,udp,rtp", "-probesize", "32",
                "-c:a", decoder, "-i", sdp, "-ar", "8000", "-ac", "1", "-f", "s16le", "-flush_packets", "1", "-y", heard)
    other.wait_for_port(PORT, "udp")
    peer.open((other.address, PORT), codec=codec, plain=1)
    wait_until(lambda: likeness(np.fromfile(heard, np.int16), SPOKEN) > 0.6, "speech from ffmpeg", interval=0.3)


@pytest.mark.parametrize("codec, encoder, rate, samples, packet", [
    ("PCMU", "pcm_mulaw", 8000, 160, 172),
    ("PCMA", "pcm_alaw", 8000, 160, 172),
    ("L16", "pcm_s16be", 44100, 441, 894),
], ids=["PCMU", "PCMA", "L16"])
def test_we_play_what_ffmpeg_sends(rig, codec, encoder, rate, samples, packet):
    a, other = Peer(rig, "a"), rig.host("b")
    np.tile(SPOKEN, 60).tofile(raw := other.folder / "spoken.raw")
    a.open((other.address, PORT), codec=codec, plain=1)
    other.start("ffmpeg", "-nostdin", "-v", "error", "-re", "-f", "s16le", "-ar", "8000", "-i", raw, "-af",
                f"aresample={rate},asetnsamples={samples}", "-c:a", encoder, "-f", "rtp",
                f"rtp://{a.address}:{PORT}?pkt_size={packet}")
    a.sound.wait_to_hear(SPOKEN, threshold=0.8)


def dissect(host, datagrams, protocol, *fields):
    """Has tshark read the datagrams; returns a list of field values for each."""
    dump = "".join(f"0000 {datagram.hex(' ')}\n" for datagram in datagrams)
    capture = host.folder / f"{protocol}.pcap"
    subprocess.run(["text2pcap", "-q", "-u", "9,9", "-", capture], input=dump.encode(), check=True, capture_output=True)
    options = [word for field in fields for word in ("-e", field)]
    lines = host.run("tshark", "-r", capture, "-d", f"udp.port==9,{protocol}", "-T", "fields", *options).stdout
    return [line.split("\t") for line in lines.splitlines()]


def test_tshark_reads_our_reports_and_digits(rig, peer):
    other = rig.host("b")
    rtp, rtcp = other.socket(port=PORT), other.socket(port=PORT + 1)
    peer.open((other.address, PORT), plain=1, type=96)
    first = rtp.recv(2000)
    assert (len(first), first[1]) == (172, 0x80 | 96)
    for sequence in 1, 2, 3, 6:
        rtp.sendto(struct.pack("!BBHII", 0x80, 0, sequence, 160 * sequence, 5) + bytes(160), (peer.address, PORT))
    peer.do("digit", key="#")

    events = []
    while len(events) < 13:
        if (packet := rtp.recv(2000))[1] & 0x7F == 101:
            events.append(packet)
    assert dissect(other, events, "rtp", "rtpevent.event_id", "rtpevent.end_of_event", "rtpevent.duration") == \
        [["11", "0", str(160 * n)] for n in range(10)] + [["11", "1", "1600"]] * 3
    # RFC 4733 2.5.1: one timestamp, a marker on the first packet only, and a sequence number for each.
    headers = dissect(other, events, "rtp", "rtp.timestamp", "rtp.marker", "rtp.seq")
    assert {timestamp for timestamp, _, _ in headers} == {headers[0][0]}
    assert [marker for _, marker, _ in headers] == ["1"] + ["0"] * 12
    assert [int(sequence) for _, _, sequence in headers] == [int(headers[0][2]) + n for n in range(13)]

    while (report := rtcp.recv(2000))[36:40] != struct.pack("!I", 6):
        pass
    assert dissect(other, [report], "rtcp", "rtcp.pt", "rtcp.senderssrc", "rtcp.ssrc.ext_high", "rtcp.length_check") == \
        [["200", "0x" + first[8:12].hex(), "6", "1"]]


def test_each_call_sends_under_a_random_source_of_its_own(rig, peer):
    """Both directions of a buddy call share a key, so only the sources keep their key streams apart."""
    rtp = rig.host("b").socket(port=PORT)
    sources = set()
    for call in range(8):
        peer.open(rtp.getsockname(), str(call), port=PORT + 2 * call, plain=1)
        while (packet := rtp.recvfrom(2000))[1][1] != PORT + 2 * call:
            pass
        sources.add(struct.unpack("!I", packet[0][8:12])[0])
        peer.do("close", str(call))
    assert len(sources) == 8 and max(sources) > 0xFFFF


def keystream(key, salt, size):
    return Cipher(algorithms.AES(key), modes.CTR(salt + bytes(2))).encryptor().update(bytes(size))


def xor(a, b):
    return bytes(x ^ y for x, y in zip(a, b))


def unprotect(packet, master, tag_size):
    """RFC 3711, with a roll-over count of zero. Returns the payload."""
    key, auth_key, salt = (keystream(master[:16], xor(master[16:], bytes(7) + bytes([label]) + bytes(6)), size)
                           for label, size in [(0, 16), (1, 20), (2, 14)])
    if tag_size:
        packet, identifier, tag = packet[:-tag_size - 1], packet[-tag_size - 1], packet[-tag_size:]
        assert identifier == 1 and tag == hmac.digest(auth_key, packet + bytes(4), "sha1")[:tag_size]
    return xor(packet[12:], keystream(key, xor(salt, bytes(4) + packet[8:12] + bytes(4) + packet[2:4]), 160))


def decipher_header(packet):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # Blowfish is deprecated.
        cipher = Cipher(algorithms.Blowfish(MEDIA_KEY.encode()), modes.CBC(bytes(8)))
    return cipher.decryptor().update(packet[:16]) + packet[16:]


BINARY_KEY = bytes(range(30))
INLINE = base64.b64encode(BINARY_KEY).decode()


@pytest.mark.parametrize("options, master, tag_size, prefix", [
    (dict(key="sixteen-letters!"), b"sixteen-letters!" + bytes(14), 0, b"A" * 24),
    (dict(suite="AES_CM_128_HMAC_SHA1_80", txkey=INLINE + "|2^31|1:1", session=1), BINARY_KEY, 10, b"V" * 24),
    (dict(suite="ENCRYPTION_HMAC_SHA1_32", txkey=INLINE), BINARY_KEY, 4, b"A" * 24),
], ids=["buddy", "tag80", "tag32"])
def test_independent_ciphers_recover_relayed_speech(rig, peer, options, master, tag_size, prefix):
    relay = rig.host("relay").socket()
    peer.open(("10.99.200.200", PORT), relay=relay.getsockname()[0], relayport=relay.getsockname()[1], **options)
    payloads = bytearray()

    def recovered():
        for _ in range(50):
            datagram = relay.recv(2000)
            assert datagram[:24] == prefix
            payloads.extend(unprotect(decipher_header(datagram[24:]), master, tag_size))
        sun_header = struct.pack("!4s5I", b".snd", 24, len(payloads), 1, 8000, 1)  # Encoding 1 is µ-law.
        return likeness(decode("-", input=sun_header + payloads), SPOKEN) > 0.6

    wait_until(recovered, "speech in the packets")
