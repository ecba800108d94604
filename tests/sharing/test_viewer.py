"""Our viewer against a sharing side that the test speaks for: how the viewer ends."""

import zlib

import pytest
from ends import ENDED, FAILED, STARTED, Probe, Speaker

WIDTH, HEIGHT = 64, 48
PARTY = 1
VIEWER_CREATED = 12
TWO_ROWS = zlib.compress(bytes(range(24)))  # Of four pixels each.


def server_init(red_maximum=255):
    return "4H4B3H3B3xI4s", WIDTH, HEIGHT, WIDTH, HEIGHT, 32, 24, 0, 1, red_maximum, 255, 255, 16, 8, 0, 4, b"test"


def update(*rectangles):
    """Each a header and its data."""
    return [("BxH", 0, 65535), *rectangles, ("4Hi", 0, 0, 0, 0, -224)]


def connected(rig):
    """The sharing side that the test speaks for and our viewer, started towards each other, and their two ends."""
    host = rig.host("sharer")
    sharing, viewer = Speaker(host), Probe(host, {"DISPLAY": ""})
    ends = f"{host.address}:5001", f"{host.address}:6001"
    viewer.do("start", PARTY, *reversed(ends))
    sharing.do("accept", PARTY, *ends)
    return sharing, viewer, ends


# What the sharing side sends, and what the viewer then reports.
CASES = {
    "a colour without a maximum": ([server_init(red_maximum=0)], [FAILED, ENDED]),
    "a colour whose maximum is no mask": ([server_init(red_maximum=200)], [FAILED, ENDED]),
    "a message that only a viewer sends": ([server_init(), ("B", 5)], [STARTED, FAILED, ENDED]),
    "a rectangle beyond the picture": ([server_init(), *update(("4HiB3B", 0, 0, WIDTH + 1, 1, 1, 0x80, 1, 2, 3))],
                                       [STARTED, FAILED, ENDED]),
    "a colour beyond the palette": (
        [server_init(), *update(("4HiBBB9B4B", 0, 0, 4, 1, 1, 0x60, 1, 2, *range(9), 0, 1, 2, 3))],
        [STARTED, FAILED, ENDED]),
    "rows beyond the rectangle": (
        [server_init(), *update((f"4HiBB{len(TWO_ROWS)}s", 0, 0, 4, 1, 1, 0x00, len(TWO_ROWS), TWO_ROWS))],
        [STARTED, FAILED, ENDED]),
    "an orderly close": ([server_init(), "close"], [STARTED]),
}


@pytest.mark.parametrize("case", CASES)
def test_only_an_orderly_close_ends_a_share_without_a_failure(rig, case):
    messages, reports = CASES[case]
    sharing, viewer, ends = connected(rig)
    assert sharing.fields("HHB") == (0, 0, 0)

    for message in messages:
        sharing.do("close") if message == "close" else sharing.write(*message)
    for code in reports:
        viewer.expect(code)
    viewer.do("start", PARTY + 1, *reversed(ends))  # After all that the first could report.
    assert viewer.reports() == [VIEWER_CREATED, *reports, VIEWER_CREATED]


def test_each_notch_of_the_wheel_is_a_turn_of_its_own(rig):
    sharing, viewer, _ = connected(rig)
    sharing.fields("HHB")
    sharing.write(*server_init())
    viewer.expect(STARTED)
    viewer.do("pointer", 10, 20, 0, -2)

    pointers = []
    while len(pointers) < 4:
        kind, = sharing.fields("B")
        if kind == 5:
            pointers.append(sharing.fields("BHH"))
        elif kind == 2:
            sharing.read(4 * sharing.fields("xH")[0])
        else:  # The pixel format, an update request or a viewport.
            sharing.read({0: 19, 3: 9, 7: 13}[kind])
    assert pointers == [(16, 10, 20), (0, 10, 20)] * 2
