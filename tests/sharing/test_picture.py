"""What the viewer is shown, against what the screen shows, and that nothing beyond what is shared leaves the machine."""

import numpy as np
import pytest
from ends import ScriptedViewer, Sharer, Viewer
from rig.display import PLAIN
from rig.processes import wait_until

COMPRESSED, RICH_CURSOR = 1, -239
MAGENTA = "#ff00ff"


def mask(shape, *inside, outside=()):
    """True in the rectangles of `inside`, but not in those of `outside`."""
    result = np.zeros(shape[:2], bool)
    for rects, value in (inside, True), (outside, False):
        for left, top, right, bottom in rects:
            result[max(top, 0):max(bottom, 0), max(left, 0):max(right, 0)] = value
    return result


def around(shape, x, y, reach=32):
    return mask(shape, (x - reach, y - reach, x + reach, y + reach))


@pytest.fixture
def application(rig):
    """A shared terminal with text, and another application of one colour."""
    sharer = Sharer(rig)
    shared = sharer.open("shared", "50x15+20+20")
    sharer.display.type("Shared text\n" * 3)
    return sharer, shared, sharer.open("other", "30x8+200+150", "cat", "-bg", MAGENTA, "-fg", MAGENTA)


def cover(sharer, shared, other):
    """Brings the other application over the shared one, which sharing has raised, and gives what stays visible."""
    sharer.display.activate(other)
    return mask((sharer.height, sharer.width), sharer.display.frame(shared), outside=[sharer.display.frame(other)])


def test_only_what_is_shared_leaves_the_machine_also_under_the_pointer(application):
    sharer, shared, other = application
    viewer = ScriptedViewer(sharer, 1, [COMPRESSED], window=shared)  # The pointer is drawn into the picture.
    shapes = ScriptedViewer(sharer, 2, [COMPRESSED, RICH_CURSOR], window=shared)
    visible = cover(sharer, shared, other)
    # Where the pointer is, and whether it is shown.
    places = {"over the other application, within the shared one": (300, 200, False),
              "at the edge between them": (205, 200, False),
              "over the shared one": (100, 100, True),
              "on the desktop": (500, 400, False)}
    for place, (x, y, shown) in places.items():
        sharer.display.xdotool("mousemove", x, y)
        wait_until(lambda: sharer.display.xdotool("getmouselocation").startswith(f"x:{x} y:{y} "), "the pointer")
        picture, screen = viewer.update().copy(), sharer.screen()
        assert not picture[~visible].any(), f"unshared pixels leave with the pointer {place}"
        pointer = visible & around(picture.shape, x, y)
        assert (picture[visible & ~pointer] == screen[visible & ~pointer]).all(), f"the picture, pointer {place}"
        assert (picture[pointer] != screen[pointer]).any() == shown, f"the pointer {place}"
        shapes.update()
        assert (shapes.cursor != (b"", b"")) == shown, f"the pointer's shape {place}"


def test_a_scaled_picture_mixes_in_no_unshared_pixel(application):
    sharer, shared, other = application
    viewer = ScriptedViewer(sharer, 1, [COMPRESSED], window=shared)
    visible = cover(sharer, shared, other)
    sharer.display.xdotool("mousemove", 300, 200)
    width, height = sharer.width // 2, sharer.height // 2
    viewer.write("Bx6H", 7, 0, 0, sharer.width, sharer.height, width, height)
    assert viewer.fields("Bx6H") == (4, 0, 0, sharer.width, sharer.height, sharer.width, sharer.height)
    picture = viewer.update()[:height, :width].astype(int)
    screen = sharer.screen().astype(int)

    blocks = visible.reshape(height, 2, width, 2).any(axis=(1, 3))
    assert not picture[~blocks].any()
    whole = visible.reshape(height, 2, width, 2).all(axis=(1, 3))
    average = screen.reshape(height, 2, width, 2, 3).sum(axis=(1, 3)) // 4
    assert (picture[whole] == average[whole]).all()


def test_our_viewer_sees_the_shared_window_and_black_elsewhere(application):
    sharer, shared, other = application
    sharer.display.xdotool("mousemove", sharer.width - 1, sharer.height - 1)
    viewer = Viewer(sharer, 1, window=shared)
    visible = cover(sharer, shared, other)
    pointer = around(visible.shape, sharer.width - 1, sharer.height - 1)

    def seen():
        picture, screen = viewer.picture(), sharer.screen()
        outside_black = not picture[~visible & ~pointer].any()
        return outside_black and psnr(picture[visible], screen[visible]) > 35

    wait_until(seen, "the shared window")


def psnr(one, other):
    error = np.mean((one.astype(float) - other.astype(float)) ** 2)
    return 99 if error == 0 else 10 * np.log10(255 ** 2 / error)


def test_a_scripted_viewer_without_a_quality_gets_every_kind_of_piece_exactly(rig):
    """At the usual level a piece is the width of the screen, and at most 65536 pixels."""
    sharer = Sharer(rig)
    rows = 65536 // sharer.width
    generator = np.random.default_rng(7)
    shape = rows, sharer.width
    x, y = np.meshgrid(np.arange(sharer.width), np.arange(rows))
    two_colours = np.where(generator.random((*shape, 1)) < 0.5, (255, 255, 255), (0, 0, 128))
    palette = np.array([(200, 0, 0), (0, 200, 0), (0, 0, 200), (90, 90, 90), (250, 250, 0)])[generator.integers(0, 5, shape)]
    full_colour = generator.integers(0, 256, (*shape, 3))
    gradient = np.stack([x // 3, 2 * y, (x + y) // 4], axis=2) + generator.integers(0, 9, (*shape, 3))  # A photo.
    fill = np.full((sharer.height - 4 * rows, sharer.width, 3), (20, 120, 40))
    sharer.show(np.concatenate([two_colours, palette, full_colour, gradient, fill]).astype(np.uint8))
    sharer.display.xdotool("mousemove", sharer.width - 1, sharer.height - 1)

    viewer = ScriptedViewer(sharer, 1, [COMPRESSED, RICH_CURSOR])
    assert (viewer.update() == sharer.screen()).all()
    assert viewer.controls == {0x50, 0x60, 0x00, 0x70, 0x80}


def test_the_first_picture_is_the_screen_as_it_is_when_the_viewer_asks(rig):
    """The sharing side may read the screen while the viewer waits to ask: what changed since is not left out."""
    sharer = Sharer(rig)
    sharer.display.xdotool("mousemove", sharer.width - 1, sharer.height - 1)
    viewer = ScriptedViewer(sharer, 1, [COMPRESSED, RICH_CURSOR])
    pattern = np.random.default_rng(3).integers(0, 256, (sharer.height, sharer.width, 3)).astype(np.uint8)
    sharer.show(pattern)
    wait_until(lambda: (sharer.screen() == pattern).all(), "the pattern on the screen")
    assert (viewer.update() == pattern).all()


def test_viewers_of_the_whole_desktop_get_a_plain_background_and_the_user_keeps_the_wallpaper(rig):
    sharer = Sharer(rig)
    sharer.display.run("xsetroot", "-solid", "#d07020")
    terminal = sharer.open("terminal", "40x10+50+50")
    sharer.display.type("Over the wallpaper\n")
    viewer = ScriptedViewer(sharer, 1, [COMPRESSED, RICH_CURSOR])  # The pointer is not drawn into the picture.

    def plain_but_for_the_terminal(wallpaper):
        window = mask((sharer.height, sharer.width), sharer.display.frame(terminal))
        picture, screen = viewer.update(), sharer.screen()
        return ((picture[window] == screen[window]).all() and (picture[~window] == PLAIN).all()
                and (screen[~window] == wallpaper[~window]).all())

    wait_until(lambda: plain_but_for_the_terminal(np.full((sharer.height, sharer.width, 3), (0xD0, 0x70, 0x20))),
               "the root window's background left out")
    sharer.display.xdotool("windowmove", "--sync", terminal, 300, 200)
    wait_until(lambda: plain_but_for_the_terminal(np.full((sharer.height, sharer.width, 3), (0xD0, 0x70, 0x20))),
               "the place that the terminal left")

    # A desktop program draws its wallpaper into a window of its own, below every other.
    pattern = np.random.default_rng(5).integers(0, 256, (sharer.height, sharer.width, 3)).astype(np.uint8)
    sharer.show(pattern)
    desktop = sharer.display.wait_for_window("xwud")
    sharer.display.xdotool("windowunmap", "--sync", desktop, "set_window", "--overrideredirect", 0, desktop)
    sharer.display.run("xprop", "-id", desktop, "-f", "_NET_WM_WINDOW_TYPE", "32a", "-set", "_NET_WM_WINDOW_TYPE",
                       "_NET_WM_WINDOW_TYPE_DESKTOP")
    sharer.display.xdotool("windowmap", "--sync", desktop)
    wait_until(lambda: plain_but_for_the_terminal(pattern), "the desktop window left out")
