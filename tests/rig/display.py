"""An X display with a window manager, worked with mouse and keyboard."""

import numpy as np
from PIL import Image

from .processes import PATIENCE, wait_until


# A colour that no window shows, for the root window's background, and what the viewers of a whole desktop get there.
WALLPAPER = 0x12, 0x34, 0x56
PLAIN = 0x3A, 0x4A, 0x5C


def as_shared(screen):
    """A screenshot of a desktop with `WALLPAPER`, as the viewers of the whole desktop get it."""
    return np.where(np.all(screen == WALLPAPER, axis=2, keepdims=True), np.array(PLAIN, np.uint8), screen)


def psnr(one, other):
    """How alike two pictures of the same size are, in decibels; 99 when they are equal."""
    error = np.mean((one.astype(float) - other.astype(float)) ** 2)
    return 99 if error == 0 else 10 * np.log10(255 ** 2 / error)


class Display:
    """Starts Xvfb and openbox on `host`. Unless told otherwise, the host's later processes use this display."""

    def __init__(self, host, size="1280x800", default=True):
        self.host = host
        self.size = size
        number = host.rig.next_display_number()
        host.start("Xvfb", f":{number}", "-displayfd", 1, "-screen", 0, f"{size}x24", "-noreset",
                   "-nolisten", "tcp").expect(r"^\d+$")
        self.name = f":{number}"
        self.env = {"DISPLAY": self.name}
        if default:
            host.env.update(self.env)
        self.start("openbox", "--startup", "echo managing").expect("managing")

    def start(self, *words):
        return self.host.start(*words, env=self.env)

    def paint_wallpaper(self):
        """Gives the root window the background `WALLPAPER`."""
        self.run("xsetroot", "-solid", "#%02x%02x%02x" % WALLPAPER)

    def run(self, *words, **options):
        return self.host.run(*words, env=self.env, **options)

    def xdotool(self, *words, check=True):
        return self.run("xdotool", *words, check=check).stdout.strip()

    def windows(self, title):
        """The visible windows whose title matches a regular expression."""
        return [int(window) for window in self.xdotool("search", "--onlyvisible", "--name", title, check=False).split()]

    def wait_for_window(self, title, timeout=PATIENCE):
        return wait_until(lambda: self.windows(title), f"a window called {title!r}", timeout)[-1]

    def geometry(self, window):
        """(left, top, width, height) of the window's inside, on the screen."""
        lines = (line.strip().rpartition(":") for line in self.run("xwininfo", "-id", window).stdout.splitlines())
        values = {key: value for key, _, value in lines}
        return tuple(int(values[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def frame(self, window):
        """(left, top, right, bottom) of the window with the frame that the window manager gave it, on the screen."""
        left, top, width, height = self.geometry(window)
        extents = self.run("xprop", "-id", window, "_NET_FRAME_EXTENTS").stdout.partition("=")[2]
        before, after, above, below = map(int, extents.split(","))
        return left - before, top - above, left + width + after, top + height + below

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)

    def click(self, window, x, y, button=1, count=1):
        left, top, _, _ = self.geometry(window)
        self.xdotool("mousemove", left + x, top + y, "click", "--repeat", count, button)

    def type(self, text):
        # xdotool makes the key Linefeed of "\n", and Return of "\r".
        self.xdotool("type", "--", text.replace("\n", "\r"))

    def key(self, *keys):
        self.xdotool("key", *keys)

    def paste(self, text):
        """Presses ctrl+v once `text` is on the clipboard, which xclip serves until another program takes it."""
        clipping = self.host.folder / "clipping.txt"
        clipping.write_text(text)
        self.start("xclip", "-quiet", "-selection", "clipboard", "-in", clipping)
        wait_until(lambda: self.run("xclip", "-selection", "clipboard", "-out", check=False).stdout == text,
                   "the clipboard")
        self.key("ctrl+v")

    def close(self, window, gone=None):
        """As with the button in the window's frame; returns once it has gone, or `gone()` holds.

        The window manager takes the key only while it holds its grab on it, which it renews after every change of
        the keyboard's map, as when text with a character that no key gives has just been typed. A key that comes
        meanwhile reaches the client, which does not close on it, so the key is pressed again.
        """
        gone = gone or (lambda: window not in self.windows("."))
        for _ in range(5):
            self.activate(window)
            self.key("alt+F4")
            try:
                return wait_until(gone, timeout=5, interval=0.1)
            except AssertionError:
                pass
        wait_until(gone, f"the window {window} to close", interval=0.1)

    def screenshot(self, window=None):
        """A Pillow image of the screen, or of the place that a window takes on it, without the pointer."""
        raw = self.run("ffmpeg", "-v", "error", "-f", "x11grab", "-draw_mouse", 0, "-probesize", 32, "-video_size",
                       self.size, "-i", self.name, "-frames:v", 1, "-f", "rawvideo", "-pix_fmt", "rgb24", "-",
                       text=False).stdout
        image = Image.frombytes("RGB", tuple(map(int, self.size.split("x"))), raw)
        if window is None:
            return image
        left, top, width, height = self.geometry(window)
        return image.crop((left, top, left + width, top + height))
