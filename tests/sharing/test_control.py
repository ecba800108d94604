"""Remote keyboard, mouse and clipboard, against real X programs."""

import time

from ends import CONTROL, VIEW_ONLY, Sharer, Viewer
from rig.processes import wait_until


class Editor:
    def __init__(self, sharer, name, geometry):
        self.path = sharer.host.folder / name
        self.path.touch()
        self.window = sharer.open(name, geometry, f"cat > {self.path}")

    def text(self):
        return self.path.read_text()

    def wait_for(self, text):
        wait_until(lambda: len(self.text()) >= len(text), repr(text))
        assert self.text() == text


def clipboard(sharer):
    return sharer.display.run("xclip", "-selection", "clipboard", "-o", check=False).stdout


def wait_until_handled(sharer, viewer, text):
    """A party's messages are handled in order, and its clipboard needs no click."""
    viewer.do("copy", text.encode().hex().upper())
    wait_until(lambda: clipboard(sharer) == text, "the clipboard")


def try_to_type(viewer, text):
    """Returns when the sharer has seen it all, which the answer to a later request shows."""
    viewer.click(100, 100)
    viewer.type(text)
    for _ in range(3):  # Some updates may be on their way already.
        viewer.process.forget()
        viewer.do("suspend", 1)
        viewer.do("suspend", 0)
        viewer.process.expect("^update$")


def test_input_arrives_only_while_control_is_given(rig):
    sharer = Sharer(rig)
    editor = Editor(sharer, "editor", "50x15+20+20")
    watcher, viewer = Viewer(sharer, 1, VIEW_ONLY), Viewer(sharer, 2, CONTROL)

    watcher.do("copy", b"view only".hex().upper())
    try_to_type(watcher, "view only\n")
    assert clipboard(sharer) == ""
    viewer.type("before the click\n")
    viewer.click(100, 100)
    viewer.type("Mixed Case, 100%!\n")
    viewer.do("key", 0xFFE1, 1)
    viewer.type("aB\n")
    viewer.do("key", 0xFFE1, 0)
    editor.wait_for(expected := "Mixed Case, 100%!\naB\n")
    assert sharer.display.xdotool("getmouselocation").startswith("x:100 y:100 ")

    def touch(*keys):
        """The clipboard's news follow those of the local devices."""
        sharer.do("local", *keys)
        viewer.process.forget()
        sharer.display.start("sh", "-c", "date +%N | xclip -quiet -selection clipboard")
        viewer.process.expect("^clipboard")

    touch("Control_L", "F1")
    try_to_type(viewer, "suspended\n")
    touch("Control_L", "F1")
    viewer.click(100, 100)
    viewer.type("resumed\n")
    wait_until(lambda: editor.text().endswith("resumed\n"), "typing to resume")
    assert editor.text().replace("\x1b[1;5P", "") == expected + "resumed\n"

    touch()
    viewer.type("after the local mouse\n")
    wait_until_handled(sharer, viewer, "handled")
    sharer.display.type("end\n")
    wait_until(lambda: editor.text().endswith("end\n"), "local typing")
    assert "mouse" not in editor.text()


def test_input_reaches_no_other_application(rig):
    sharer = Sharer(rig)
    other, shared = Editor(sharer, "other", "30x8+400+300"), Editor(sharer, "shared", "50x15+20+20")
    viewer = Viewer(sharer, 1, CONTROL, shared.window)
    viewer.click(100, 100)
    viewer.click(450, 350)
    viewer.type("mine\n")
    shared.wait_for("mine\n")

    sharer.display.activate(other.window)
    try_to_type(viewer, "in the background\n")
    sharer.do("remove", shared.window)
    viewer.click(450, 350)
    viewer.type("without a window\n")
    wait_until_handled(sharer, viewer, "handled")
    sharer.display.type("end\n")
    other.wait_for("end\n")
    assert shared.text() == "mine\n"


def test_clipboard_crosses_both_ways_without_echo(rig):
    sharer = Sharer(rig)
    viewer = Viewer(sharer, 1, CONTROL)
    viewer.do("copy", "one\r\ncafé €\n".encode().hex().upper())
    wait_until(lambda: clipboard(sharer) == "one\ncafé ?\n", "the viewer's text")

    copier = sharer.display.start("xclip", "-quiet", "-selection", "clipboard")
    copier.send("two\r\nnaïve")
    copier.close_input()
    assert bytes.fromhex(viewer.process.expect("^clipboard (.*)")[1]).decode() == "two\nnaïve\n"


def test_a_large_copy_arrives_in_instalments(rig):
    """xclip hands over a text of a mebibyte, the most that a share carries, piece by piece."""
    sharer = Sharer(rig)
    viewer = Viewer(sharer, 1, CONTROL)
    text = "".join(f"{line:063}\n" for line in range(1 << 14))
    copier = sharer.display.start("xclip", "-quiet", "-selection", "clipboard")
    copier.send(text[:-1])
    copier.close_input()
    assert bytes.fromhex(viewer.process.expect("^clipboard (.*)")[1]).decode() == text


def test_the_pointers_of_those_without_the_control_are_marked(rig):
    sharer = Sharer(rig)
    holder, other = Viewer(sharer, 1, CONTROL), Viewer(sharer, 2, CONTROL)
    holder.click(100, 100)

    def marked():
        """Just below the tip of the first arrow."""
        return tuple(sharer.screen()[205, 302]) == (0xE5, 0x39, 0x35)


    other.do("pointer", 300, 200, 0, 0)
    wait_until(marked, "the marker")
    holder.do("pointer", 120, 100, 0, 0)
    wait_until(lambda: sharer.display.xdotool("getmouselocation").startswith("x:120 y:100 "), "the holder's pointer")
    assert marked()
    other.click(300, 200)
    wait_until(lambda: not marked(), "the marker to go with the control")
    assert sharer.display.xdotool("getmouselocation").startswith("x:300 y:200 ")


def test_a_party_that_ends_while_it_holds_a_button_leaves_the_control_free(rig):
    sharer = Sharer(rig)
    holder, other = Viewer(sharer, 1, CONTROL), Viewer(sharer, 2, CONTROL)
    holder.click(100, 100)
    holder.do("pointer", 110, 100, 1, 0)
    wait_until(lambda: sharer.display.xdotool("getmouselocation").startswith("x:110 y:100 "), "the holder's drag")
    sharer.do("stop", 1)
    other.click(300, 200)
    wait_until(lambda: sharer.display.xdotool("getmouselocation").startswith("x:300 y:200 "), "the other to take over")


class KeyWatcher:
    """xev, which prints each key that reaches its window."""

    def __init__(self, sharer):
        self.process = sharer.display.start("xev", "-event", "keyboard", "-geometry", "300x300+20+20")
        sharer.display.activate(sharer.display.wait_for_window("^Event Tester$"))
        self.start = 0

    def keys(self):
        """(press or release, keysym name), in order, since `start`."""
        keys, kind = [], None
        for line in self.process.lines[self.start:]:
            if line.startswith(("KeyPress", "KeyRelease")):
                kind = line.split()[0]
            elif kind and "keysym" in line:
                keys.append((kind, line.split("keysym ")[1].split(")")[0].split(", ")[1]))
                kind = None
        return keys


def test_a_held_key_stays_down_and_the_servers_own_keys_are_refused(rig):
    sharer = Sharer(rig)
    watcher = KeyWatcher(sharer)
    viewer = Viewer(sharer, 1, CONTROL)
    viewer.click(100, 100)

    viewer.do("key", ord("a"), 1)
    wait_until(lambda: watcher.keys() == [("KeyPress", "a")], "the press")
    time.sleep(1)  # Beyond the server's own repeat delay.
    wait_until_handled(sharer, viewer, "held")
    assert watcher.keys() == [("KeyPress", "a")]
    viewer.do("key", ord("a"), 1)
    viewer.do("key", ord("a"), 0)
    wait_until(lambda: len(watcher.keys()) == 4, "the repeat and the release")
    assert watcher.keys()[1:] == [("KeyRelease", "a"), ("KeyPress", "a"), ("KeyRelease", "a")]

    watcher.start = len(watcher.process.lines)
    viewer.do("key", 0xFFE3, 1)
    viewer.do("key", 0xFFE9, 1)
    # Delete, Backspace, F1, F12, and keypad minus, which changes the video mode.
    for keysym in 0xFFFF, 0xFF08, 0xFFBE, 0xFFC9, 0xFFAD:
        viewer.do("key", keysym, 1)
        viewer.do("key", keysym, 0)
    viewer.do("key", 0xFFE9, 0)
    viewer.do("key", 0xFFE3, 0)
    viewer.type("b")
    wait_until(lambda: ("KeyRelease", "b") in watcher.keys(), "the last key")
    assert watcher.keys() == [("KeyPress", "Control_L"), ("KeyPress", "Alt_L"), ("KeyRelease", "Alt_L"),
                              ("KeyRelease", "Control_L"), ("KeyPress", "b"), ("KeyRelease", "b")]
