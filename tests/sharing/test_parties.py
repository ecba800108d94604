"""Several parties of one share, each stopped alone or all together, and what a viewer may ask for."""

import numpy as np
import pytest
from ends import ENDED, FAILED, ScriptedViewer, Sharer, Viewer
from rig.processes import wait_until

COMPRESSED, POINTER_POS, LAST_RECT = 1, -232, -224


def see(viewer, sharer):
    """Near enough, for JPEG: the pointer is in the corner."""

    def seen():
        error = np.mean((viewer.picture().astype(float) - sharer.shared_screen()) ** 2)
        return error < 5

    wait_until(seen, "the screen")


def test_a_stopped_party_leaves_the_others_watching(rig):
    sharer = Sharer(rig)
    sharer.display.xdotool("mousemove", sharer.width - 1, sharer.height - 1)
    _, second = Viewer(sharer, 1), Viewer(sharer, 2)
    sharer.do("stop", 1)
    sharer.open("after", "30x5+50+50")
    sharer.display.xdotool("mousemove", sharer.width - 1, sharer.height - 1)
    see(second, sharer)

    sharer.do("stop", 2)
    assert ENDED not in sharer.reports()


def test_stopping_the_session_ends_it_although_a_viewer_reads_nothing(rig):
    sharer = Sharer(rig)
    noise = np.random.default_rng(1)
    sharer.show(noise.integers(0, 256, (sharer.height, sharer.width, 3), np.uint8))
    Viewer(sharer, 1)
    stalled = ScriptedViewer(sharer, 2, [COMPRESSED])
    for _ in range(3):  # Far more than the connection holds.
        stalled.request()
        sharer.show(noise.integers(0, 256, (sharer.height, sharer.width, 3), np.uint8))
    sharer.do("stop", 0)
    sharer.expect(ENDED)


@pytest.mark.parametrize("display, answered", [
    ((0, 0), False),
    ((1280, 480), False),  # It would scale up.
    ((320, 240), True),
])
def test_a_viewport_is_taken_only_when_it_scales_down_to_a_display(rig, display, answered):
    sharer = Sharer(rig)
    viewer = ScriptedViewer(sharer, 1, [COMPRESSED, LAST_RECT])
    viewer.write("Bx6H", 7, 0, 0, sharer.width, sharer.height, *display)
    if answered:
        assert viewer.fields("Bx6H") == (4, 0, 0, sharer.width, sharer.height, sharer.width, sharer.height)
    viewer.update()
    assert (viewer.pixels[240:] == 77).all() == answered


def test_pointer_positions_come_only_with_cursor_shapes(rig):
    """The scripted viewer fails on any rectangle but a piece or a cursor."""
    sharer = Sharer(rig)
    viewer = ScriptedViewer(sharer, 1, [COMPRESSED, POINTER_POS])
    for x in 10, 20:
        sharer.display.xdotool("mousemove", x, 10)
        viewer.update()


@pytest.mark.parametrize("layout", [
    (16, 24, 0, 1, 255, 255, 255, 16, 8, 0),  # Three bytes would not fit into two.
    (32, 24, 0, 1, 0, 255, 255, 16, 8, 0),  # A colour that has no values.
    (32, 24, 0, 1, 255, 255, 255, 30, 8, 0),  # Red beyond the pixel.
])
def test_a_pixel_format_that_cannot_be_served_ends_the_party(rig, layout):
    sharer = Sharer(rig)
    viewer = ScriptedViewer(sharer, 1, [COMPRESSED])
    viewer.write("B3x4B3H3B3x", 0, *layout)
    sharer.expect(FAILED)
