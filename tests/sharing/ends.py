"""The two ends of a share, run by share-probe, and a viewer that decodes the stream by itself."""

import struct
import zlib

import numpy as np
from PIL import Image
from rig.display import Display, as_shared
from rig.processes import program, wait_until

VIEW_ONLY, CONTROL = 1, 2
STARTED, ENDED, FAILED, CAPTURE_FAILED, NO_WINDOW = 1, 2, 3, 4, 11


class Probe:
    def __init__(self, host, env=None):
        self.host = host
        self.process = host.start(program("share-probe"), env=env)

    def do(self, *words):
        self.process.send(" ".join(map(str, words)))
        self.process.expect("^done$")

    def expect(self, code):
        self.process.expect(f"^report {code}$")

    def reports(self):
        return [int(line.split()[1]) for line in self.process.lines if line.startswith("report")]


class Speaker(Probe):
    """Speaks the protocol itself, through a bare connection."""

    received = b""

    def write(self, layout, *values):
        self.do("write", struct.pack(">" + layout, *values).hex().upper())

    def read(self, count):
        while len(self.received) < count:
            self.do("read")
            self.received += bytes.fromhex(self.process.expect("^bytes (.+)")[1])
        taken, self.received = self.received[:count], self.received[count:]
        return taken

    def fields(self, layout):
        return struct.unpack(">" + layout, self.read(struct.calcsize(">" + layout)))


class Sharer(Probe):
    def __init__(self, rig, size="640x480"):
        host = rig.host("sharer")
        self.display = Display(host, size)
        self.width, self.height = map(int, size.split("x"))
        self.display.paint_wallpaper()
        super().__init__(host)

    def ends(self, party):
        return f"{self.host.address}:{5000 + party}", f"{self.host.address}:{6000 + party}"

    def invite(self, party, mode=VIEW_ONLY, window=0):
        self.do("start", party, *self.ends(party), mode, window)

    def open(self, title, geometry, command="cat", *options):
        """A terminal, which has the focus."""
        self.display.start("xterm", "-T", title, "-geometry", geometry, *options, "-e", "sh", "-c", command)
        window = self.display.wait_for_window(f"^{title}$")
        self.display.activate(window)
        return window

    def show(self, pixels):
        """Covers the screen with a picture."""
        Image.fromarray(pixels).save(self.host.folder / "picture.png")
        self.host.run("ffmpeg", "-v", "error", "-y", "-i", "picture.png", "-pix_fmt", "bgr0", "picture.xwd")
        self.display.start("xwud", "-in", "picture.xwd", "-noclick")
        window = self.display.wait_for_window("xwud")
        self.display.xdotool("set_window", "--overrideredirect", 1, window, "windowunmap", "--sync", window)
        wait_until(lambda: "Withdrawn" in (state := self.display.run("xprop", "-id", window, "WM_STATE").stdout)
                   or "not found" in state, "the frame to go")
        # The window manager fitted the window into the screen beside its frame.
        self.display.xdotool("windowmove", window, 0, 0, "windowsize", window, self.width, self.height, "windowmap",
                             "--sync", window)

    def screen(self):
        return np.asarray(self.display.screenshot())

    def shared_screen(self):
        """The screen as the viewers of the whole desktop get it."""
        return as_shared(self.screen())


class Viewer(Probe):
    """Our viewer. It runs on the sharer's host, without a display."""

    def __init__(self, sharer, party, mode=VIEW_ONLY, window=0):
        super().__init__(sharer.host, {"DISPLAY": ""})
        self.shape = sharer.height, sharer.width, 4
        sharer.invite(party, mode, window)
        self.do("start", party, *reversed(sharer.ends(party)))
        self.process.expect("^update$")

    def picture(self):
        path = self.host.folder / f"picture-{self.process.pid}"
        self.do("picture", path)
        return np.fromfile(path, np.uint8).reshape(self.shape)[..., 2::-1]

    def click(self, x, y):
        self.do("pointer", x, y, 1, 0)
        self.do("pointer", x, y, 0, 0)

    def type(self, text):
        for keysym in (0xFF0D if character == "\n" else ord(character) for character in text):
            self.do("key", keysym, 1)
            self.do("key", keysym, 0)


class ScriptedViewer(Speaker):
    """Takes packed 24-bit pixels and no JPEG, and shares no code with our decoder."""

    def __init__(self, sharer, party, encodings, mode=VIEW_ONLY, window=0):
        super().__init__(sharer.host, {"DISPLAY": ""})
        self.streams = [zlib.decompressobj() for _ in range(4)]
        self.controls = set()
        self.cursor = None  # Its pixels and mask.
        sharer.invite(party, mode, window)
        self.do("connect", party, *reversed(sharer.ends(party)))
        self.write("5x")
        *_, self.width, self.height, _, name_length = self.fields("4H16sI")
        self.read(name_length)
        self.pixels = np.full((self.height, self.width, 3), 77, np.uint8)
        self.write(f"BxH{len(encodings)}i", 2, len(encodings), *encodings)

    def request(self):
        self.write("BB4H", 3, 0, 0, 0, self.width, self.height)

    def update(self):
        """Asks for the whole picture and returns it."""
        self.request()
        assert self.fields("BxH") == (0, 65535)
        while (header := self.fields("4Hi")) != (0, 0, 0, 0, -224):
            x, y, width, height, encoding = header
            if encoding == -239:
                self.cursor = self.read(width * height * 4), self.read((width + 7) // 8 * height)
            else:
                assert encoding == 1
                self.pixels[y:y + height, x:x + width] = self._piece(width, height)
        return self.pixels

    def _colours(self, count):
        return np.frombuffer(self.read(3 * count), np.uint8).reshape(count, 3)

    def _data(self, control, height, row_size):
        if height * row_size < 12:
            data = self.read(height * row_size)
        else:
            length = 0
            for shift in 0, 7, 14:
                byte = self.read(1)[0]
                length |= (byte if shift == 14 else byte & 127) << shift
                if byte < 128:
                    break
            data = self.streams[control >> 4 & 3].decompress(self.read(length))
        return np.frombuffer(data, np.uint8).reshape(height, row_size)

    def _piece(self, width, height):
        control = self.read(1)[0]
        self.controls.add(control)
        if control == 0x80:
            return self._colours(1)
        if control == 0x00:
            return self._data(control, height, 3 * width).reshape(height, width, 3)
        assert self.read(1)[0] == {0x50: 1, 0x60: 1, 0x70: 2}[control]
        if control == 0x70:
            errors = self._data(control, height, 3 * width).reshape(height, width, 3)
            out = np.zeros((height + 1, width + 1, 3), int)
            for diagonal in range(width + height - 1):
                y = np.arange(max(0, diagonal - width + 1), min(height, diagonal + 1))
                x = diagonal - y
                out[y + 1, x + 1] = (errors[y, x] + np.clip(out[y + 1, x] + out[y, x + 1] - out[y, x], 0, 255)) % 256
            return out[1:, 1:]
        palette = self._colours(self.read(1)[0] + 1)
        if control == 0x50:
            return palette[np.unpackbits(self._data(control, height, (width + 7) // 8), axis=1)[:, :width]]
        return palette[self._data(control, height, width)]
