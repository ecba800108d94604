"""The whole client with its real windows, worked with mouse and keyboard as a person would.

A control is found by its accessible name, and a text by what it says; the driver tells where they are.
"""

import itertools
import json
import re
import time

from .display import Display
from .processes import PATIENCE, program, wait_until
from .service import Service
from .sound import SoundServer
from .web import PASSWORD, WebUser

QT_WARNING = re.compile(r"\.qml|\.js:|QObject|QQml|QML")
# A peer that vanishes is declared offline, and its calls end, once a keep-alive has gone unanswered for 48 s.
PEER_GONE = 48 + 8 + 30


class Window:
    """An open screen. `name` may end in "*"."""

    def __init__(self, desktop, name):
        self.desktop, self.display = desktop, desktop.display
        screen = wait_until(lambda: desktop.screen(name), f"the window {name}", interval=0.1)
        self.name, self.id = screen["name"], screen["id"]

    def items(self):
        """What is visible, from back to front: `name`, `text`, `box`, `enabled`, `checked`, `control`."""
        screen = self.desktop.screen(self.name)
        return screen["items"] if screen else []

    def shows(self, text):
        """Whether a visible text contains `text`, or a control has that name."""
        return any(text in item["text"] or text == item["name"] for item in self.items())

    def see(self, text, timeout=PATIENCE):
        self._wait(lambda: self.shows(text), repr(text), timeout)

    def see_no(self, text):
        self._wait(lambda: not self.shows(text), f"{text!r} to go")

    def find(self, name):
        """Waits for the frontmost enabled control of that name, or else a text that reads so, to be at rest."""
        last = None

        def settled():
            nonlocal last
            items = [item for item in self.items() if item["enabled"] and name in (item["name"], item["text"])]
            found = ([item for item in items if item["control"]] or items or [None])[-1]
            found, last = (found if found == last else None), found
            return found

        return self._wait(settled, f"the control {name!r}")

    def point(self, name):
        """Brings the window to the front and the pointer to a control."""
        self.activate()
        x, y, width, height = self.find(name)["box"]
        left, top, _, _ = self.display.geometry(self.id)
        self.display.xdotool("mousemove", left + x + width // 2, top + y + height // 2)

    def click(self, name, button=1, count=1):
        self.point(name)
        self.display.xdotool("click", "--repeat", count, "--delay", 20, button)

    def fill(self, name, text):
        """Replaces what a field holds; a final line break then presses Return.

        xdotool would type a character that no key of the keyboard gives through a spare key that it maps to it just
        before, and a busy client may look that key up only after it has been mapped to the next character, or back
        to none. So such text is pasted, and waited for.
        """
        body, submit = (text[:-1], True) if text.endswith("\n") else (text, False)
        self.click(name)
        self.display.key("ctrl+a", "BackSpace")
        if body.isascii():
            self.display.type(body)
        else:
            self.display.paste(body)
            self._wait(lambda: any(item["name"] == name and item["text"] == body for item in self.items()),
                       f"{body!r} in {name}")
        if submit:
            self.display.key("Return")

    def key(self, *keys):
        self.activate()
        self.display.key(*keys)

    def activate(self):
        self.display.activate(self.id)

    def resize(self, width, height):
        self.display.xdotool("windowsize", self.id, width, height)

    def close(self):
        """As with the button in its frame; returns once the window has gone."""
        self.display.close(self.id, lambda: not self.desktop.screen(self.name))

    def wait_closed(self, timeout=PATIENCE):
        wait_until(lambda: not self.desktop.screen(self.name), f"{self.name} to close", timeout, interval=0.1)

    def screenshot(self):
        self.activate()
        time.sleep(0.3)  # Nothing tells when a window has been painted.
        return self.display.screenshot(self.id)

    def _wait(self, condition, what, timeout=PATIENCE):
        try:
            return wait_until(condition, f"{what} in {self.name} of {self.desktop.host.name}", timeout, interval=0.05)
        except AssertionError as error:
            shown = [item["name"] or item["text"] for item in self.items()]
            raise AssertionError(f"{error}; it shows {shown}") from None


class Desktop:
    """ilumerio-driver on `host`, with a display and, unless told otherwise, a sound server.

    The user's id is the host's name, and their name that with a capital. The test fails if Qt prints a warning.
    """

    def __init__(self, host, service, sound=True, size="1280x800", log=False, overrides_permissions=True):
        """With `log` the client writes its log from the first start on. Without `overrides_permissions` it may not
        read or write a file that its mode forbids it, as a user's client could not; the rig runs as root."""
        self.host, self.service = host, service
        self._launcher = [] if overrides_permissions else ["setpriv", "--bounding-set=-dac_override,-dac_read_search"]
        self.id, self.name = host.name, host.name.title()
        self.folder = host.folder / "Documents" / "iLumerio"
        self.display = Display(host, size)
        self.sound = SoundServer(host) if sound else None
        self._processes = []
        runtime = host.folder / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        host.env["XDG_RUNTIME_DIR"] = str(runtime)
        service.enrol(host)
        if log:
            (self.folder / "iLumerio.cfg").write_text("<Config><MISC><DebugMode>1</DebugMode></MISC></Config>")
        host.rig.cleanup.callback(self._check_warnings)

    def start(self, *options):
        """`options` go on the command line. Also after `stop`, with the same folders."""
        self.process = self.host.start(*self._launcher, program("ilumerio-driver"), *options)
        self._processes.append(self.process)
        self.main = self.window("MAIN")
        return self

    def start_signed_in(self, *options):
        """The account must exist."""
        self.start("-u", self.id, "-p", PASSWORD, *options).main.see("Add a contact")
        return self

    def stop(self):
        assert self.process.stop(PATIENCE) == 0, self.process.errors()

    def sign_in_past_a_dead_service(self):
        """With the service killed: signs out, is told that the service cannot be reached, starts it and signs in."""
        self.go("Menu", "Sign out")
        self.main.fill("Password", PASSWORD + "\n")
        self.main.see("The service cannot be reached.")
        self.service.start()
        self.main.click("Sign in")
        self.main.see("Add a contact")

    def screen(self, name):
        """The driver's description of a screen; None while it is not shown."""
        self._check_warnings()
        self.process.send("LOOK")
        line = self.process.take(lambda line: line.startswith("SCREENS\t") and line, "the screens", key="screens")
        pattern = re.escape(name).replace(r"\*", ".*")
        return next((screen for screen in json.loads(line.partition("\t")[2]) if re.fullmatch(pattern, screen["name"])), None)

    def window(self, name):
        """Waits for it: "CALL", "IM.bob", "APPS.*"."""
        return Window(self, name)

    def see_presence(self, other, presence, timeout=PATIENCE):
        """Waits until the contact's row says so."""

        def says():
            texts = [item["text"] for item in self.main.items()]
            return any(name == other.name and detail.startswith(presence) for name, detail in itertools.pairwise(texts))

        self.main._wait(says, f"{other.name} to be {presence}", timeout)

    def add_contact(self, login):
        self.main.click("Add a contact")
        self.main.fill("User name or e-mail address", login + "\n")
        self.main.see("Waiting for an answer")

    def act(self, other, action):
        """Picks an action on a contact's card: "Chat", "Call", "Video call", "Send a file"..."""
        self.main.point(other.name)
        self.main.click(f"More for {other.name}")
        self.main.click(action)

    def act_on_group(self, others, action):
        """"Group chat", "Conference", "Video", "Share" or "Broadcast"."""
        self.main.click("Choose several")
        for other in others:
            self.main.click(other.name)
        self.main.click(action)

    def hold_toasts(self):
        """Rests the pointer where the first toast appears: a toast stays while the pointer is on it."""
        width, height = map(int, self.display.size.split("x"))
        self.display.xdotool("mousemove", width - 80, height - 60)

    def see_toast(self, text, timeout=PATIENCE):
        """After `hold_toasts`, before what brings it."""
        self.display.wait_for_window(text, timeout)

    def go(self, *controls):
        """Clicks through the main window: ("Explore", "Internet radio"), ("Menu", "Preferences")."""
        for control in controls:
            self.main.click(control)

    def register_dial_out(self, provider, user, password, lasts=None):
        """Enters the dial-out account `user` at `provider` in the preferences, asking for a registration of `lasts`
        seconds when given, and signs in again, until the provider has registered it."""
        self.go("Menu", "Preferences")
        window = self.window("PREFS")
        window.click("Dial-out")
        fields = [("User name", user), ("Password", password), ("Domain", provider.domain), ("Proxy", provider.address)]
        if lasts is not None:
            fields.append(("Registration lasts (seconds)", str(lasts)))
        for field, text in fields:
            window.fill(field, text)
        window.click("Save")
        window.wait_closed()
        self.stop()
        self.start_signed_in()
        wait_until(lambda: user in provider.registered(), "the registration")

    def choose(self, path, title="^(Select|Choose|Open|Save) "):
        """Answers a file dialog."""
        dialog = self.display.wait_for_window(title)
        self.display.activate(dialog)
        self.display.type(f"{path}\n")
        wait_until(lambda: dialog not in self.display.windows(title), "the file dialog to close")

    def _check_warnings(self):
        for process in self._processes:
            warnings = [line for line in process.errors().splitlines() if QT_WARNING.search(line)]
            assert not warnings, "\n".join(warnings)


def view_desktop(viewer, sharer, answer="Allow viewing"):
    """The viewer asks to see the sharer's desktop, and the sharer answers so; returns the viewer's window."""
    viewer.act(sharer, "View desktop")
    sharer.window("DSREQUEST").click(answer)
    view = viewer.window("DSHARE.*")
    view.see("You are viewing their desktop")
    sharer.main.see(f"{viewer.name} sees your desktop")
    return view


def group_chat(host, *guests):
    """The host starts a group chat with the guests, and each joins; returns the chat windows, the host's first."""
    host.act_on_group(guests, "Group chat")
    windows = [one.window("CIM.*") for one in (host, *guests)]
    for guest in windows[1:]:
        guest.click("Join")
        windows[0].see(f"{guest.desktop.name} joined")
    return windows


def friends(rig, *names, options=None, **keywords):
    """A service, and a signed-in `Desktop` for each name; all are each other's contacts and see each other online.

    `options` has command-line options by name; `keywords` go to `Desktop`.
    """
    service = Service(rig.host("service"))
    desktops = [Desktop(rig.host(name), service, **keywords) for name in names]
    users = [WebUser(service, desktop.host, desktop.id).sign_in() for desktop in desktops]
    for one, other in itertools.combinations(users, 2):
        one.befriend(other)
    for user, desktop in zip(users, desktops):
        user.call("signOut")
        desktop.start_signed_in(*(options or {}).get(desktop.id, ()))
    for one, other in itertools.permutations(desktops, 2):
        one.see_presence(other, "Online")
    return desktops


def fill_disk(desktop):
    """Moves the user's folder, as it is, onto a small disk of its own, inside the host only, and fills that.

    Gives the small disk's mount point; unmount the folder and then that to have the old folder back."""
    small = desktop.host.folder / "small"
    small.mkdir()
    desktop.host.run("mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", small)
    desktop.host.run("cp", "-a", f"{desktop.folder}/.", small)
    desktop.host.run("mount", "--bind", small, desktop.folder)
    desktop.host.run("dd", "if=/dev/zero", f"of={desktop.folder / 'filler'}", "bs=4k", check=False)
    return small


def stored_files(desktop, pattern="*.c*g"):
    """The user's files of that name, the client's and the user's settings by default, as the host sees them."""
    names = desktop.host.run("find", desktop.folder, "-maxdepth", "1", "-name", pattern).stdout.split()
    return {name: desktop.host.run("cat", name, text=False).stdout for name in names}
