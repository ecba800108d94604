"""Small films and recorded calls, made by ffmpeg."""

import json
import re
import struct

from .processes import wait_until
from .sound import RATE

BLUE, RED = 0x2060C0, 0xC03020


def is_colour(found, wanted):
    return all(abs((found >> shift & 255) - (wanted >> shift & 255)) < 24 for shift in (0, 8, 16))


def see_colour(window, point, wanted):
    wait_until(lambda: is_colour(int.from_bytes(window.screenshot().getpixel(point)[:3], "big"), wanted),
               f"the colour {wanted:06x} in {window.name}")


def make_film(host, name, seconds, *options, sound=None):
    """Blue with a noisy edge, which makes it large, at 25 pictures a second."""
    picture = (f"color=0x{BLUE:06X}:s=160x120:r=25:d={seconds},split[a][b];"
               "[b]crop=32:120,noise=alls=100:allf=t[n];[a][n]overlay")
    audio = [] if sound is None else ["-f", "s16le", "-ar", RATE, "-i", "-", "-ar", 44100]
    host.run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", picture, *audio, "-q:v", 2, *options, name,
             input=b"" if sound is None else sound.tobytes(), text=False)
    return host.folder / name


def make_recording(host, sound, seconds):
    """call.wav, and the H.263 parts call_00.xcv (blue) and call_01.xcv (black, then red after a damaged frame)."""
    host.run("ffmpeg", "-v", "error", "-f", "s16le", "-ar", RATE, "-i", "-", "-bitexact", "call.wav",
             input=sound.tobytes(), text=False)
    for part, source in enumerate((f"0x{BLUE:06X}:s=176x144:r=10", f"0x{RED:06X}:s=352x288:r=10,fade=in:10:1")):
        stream = host.run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", f"color={source}", "-t", seconds, "-g", 5,
                          "-f", "h263", "-", text=False).stdout
        frames = re.split(b"(?=\0\0[\x80-\x83])", stream)[1:]
        if part == 1:
            frames[3] = b"damaged"
        size = (176, 144) if part == 0 else (352, 288)
        header = struct.pack("<IHH8I", 2048, 40, 0x0101, len(frames), *size, 10**6, 10**6, 0, 9, sum(map(len, frames)))
        (host.folder / f"call_0{part}.xcv").write_bytes(
            header.ljust(2048, b"\0") + b"".join(struct.pack("<I", len(frame)) + frame for frame in frames))


def describe(host, name):
    """ffprobe's "format" and "streams"."""
    return json.loads(host.run("ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "json", name).stdout)


def colour_at(host, name, second, x, y):
    pixel = host.run("ffmpeg", "-v", "error", "-i", name, "-ss", second, "-vf", f"format=rgb24,crop=1:1:{x}:{y}",
                     "-frames:v", 1, "-f", "rawvideo", "-", text=False).stdout
    return int.from_bytes(pixel, "big")
