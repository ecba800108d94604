"""Desktop sharing between two users, each on a display of their own, through the real windows."""

import itertools

import numpy as np
from rig.desktop import Desktop, friends, view_desktop
from rig.display import as_shared, psnr
from rig.processes import wait_until
from rig.service import Service
from rig.web import WebUser

SHARED_SIZE = 640, 480


def users(rig, bobs_screen=SHARED_SIZE):
    """Alice, on a large screen, and Bob, whose smaller one fits into her window; each sees the other online."""
    service = Service(rig.host("service"))
    alice = Desktop(rig.host("alice"), service, sound=False)
    bob = Desktop(rig.host("bob"), service, sound=False, size="x".join(map(str, bobs_screen)))
    bob.display.paint_wallpaper()
    accounts = [WebUser(service, one.host, one.id).sign_in() for one in (alice, bob)]
    accounts[0].befriend(accounts[1])
    for account, desktop in zip(accounts, (alice, bob)):
        account.call("signOut")
        desktop.start_signed_in()
    for one, other in itertools.permutations((alice, bob), 2):
        one.see_presence(other, "Online")
    return alice, bob


def shown(window, screen):
    """What Alice's window shows of Bob's screen: the share pane lies below the strip, at the window's left edge."""
    shot = np.asarray(window.display.screenshot(window.id))
    width, height = SHARED_SIZE
    tops = range(shot.shape[0] - height + 1)
    return max((shot[top:top + height, :width] for top in tops), key=lambda cut: psnr(cut, screen))


def see_screen(window, bob):
    """Equal but for JPEG's errors in pictures, and for the pointer, which Bob keeps in the corner."""

    def seen():
        screen = as_shared(np.asarray(bob.display.screenshot()))
        picture = shown(window, screen)
        pointer = np.zeros(screen.shape[:2], bool)
        pointer[-32:, -32:] = True
        exact = np.mean(np.all(picture == screen, axis=2) | pointer)
        return psnr(picture[~pointer], screen[~pointer]) > 35 and exact > 0.9

    bob.display.xdotool("mousemove", SHARED_SIZE[0] - 1, SHARED_SIZE[1] - 1)
    wait_until(seen, "Bob's screen in Alice's window")


def terminal(bob, geometry):
    """Cat, which writes what it reads to a file."""
    path = bob.host.folder / "typed"
    path.touch()
    bob.display.start("xterm", "-T", "terminal", "-geometry", geometry, "-e", "sh", "-c", f"cat > {path}")
    window = bob.display.wait_for_window("^terminal$")
    bob.display.activate(window)
    return window, path


def share_terminal(bob, alice):
    """Bob shares his terminal with Alice, who accepts; returns her window."""
    bob.act(alice, "Share a window")
    bob.main.click("terminal")
    bob.main.click("Share")
    view = alice.window("APPS.*")
    view.click("Accept")
    view.see("Is sharing a window with you")
    return view


def test_a_window_asked_for_from_a_chat_is_answered_also_when_none_is_open(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    bob.act(alice, "Chat")
    chat = bob.window("IM.alice")

    def ask():
        chat.click("More")
        chat.click("Share a window")

    ask()
    bob.main.see("No other window is open. Open what you want to show first.")
    terminal(bob, "30x8+150+120")
    ask()
    bob.main.see("terminal")
    bob.main.see_no("No other window is open.")


def test_a_contact_sees_the_desktop_as_it_is(rig):
    alice, bob = users(rig)
    view = view_desktop(alice, bob, "Allow viewing")
    view.activate()
    see_screen(view, bob)

    window, _ = terminal(bob, "40x10+20+30")
    bob.display.type("Some Text, typed 123\n")
    see_screen(view, bob)
    for x, y in (300, 200), (5, 300):
        bob.display.xdotool("windowmove", "--sync", window, x, y)
        see_screen(view, bob)

    view.click("Stop")
    view.wait_closed()
    bob.main.see_no("Alice sees your desktop")


def test_with_control_a_contact_types_into_the_desktop(rig):
    alice, bob = users(rig)
    view = view_desktop(alice, bob, "Allow control")
    window, typed = terminal(bob, "40x10+100+100")
    see_screen(view, bob)

    left, top, _, _ = view.display.geometry(view.id)
    pane_top = view.display.geometry(view.id)[3] - SHARED_SIZE[1]
    view.display.xdotool("mousemove", left + 200, top + pane_top + 150, "click", 1)
    view.display.type("Typed by Alice!\n")
    wait_until(lambda: typed.read_text() == "Typed by Alice!\n", "Alice's text in Bob's terminal")

    bob.stop()  # Quitting ends the share, and waits for nobody.
    view.wait_closed()
    alice.stop()


def test_a_shared_window_is_all_that_a_contact_sees(rig):
    alice, bob = users(rig)
    window, _ = terminal(bob, "30x8+150+120")
    bob.display.type("Only this\n")
    offer = share_terminal(bob, alice)

    left, top, right, bottom = bob.display.frame(window)
    shared = np.zeros((SHARED_SIZE[1], SHARED_SIZE[0]), bool)
    shared[top:bottom, left:right] = True

    def seen():
        screen = np.where(shared[..., None], np.asarray(bob.display.screenshot()), 0).astype(np.uint8)
        return psnr(shown(offer, screen), screen) > 35

    bob.display.xdotool("mousemove", SHARED_SIZE[0] - 1, SHARED_SIZE[1] - 1)
    wait_until(seen, "Bob's window alone in Alice's")


def find(picture, part):
    """Where `part` is most alike in `picture`: (left, top) and how alike, in decibels."""
    picture, part = (np.asarray(image).astype(float).mean(axis=2) for image in (picture, part))
    size = tuple(1 << (length - 1).bit_length() for length in picture.shape)
    products = np.fft.irfft2(np.fft.rfft2(picture, size) * np.fft.rfft2(part[::-1, ::-1], size), size)
    sums = np.pad(np.cumsum(np.cumsum(picture**2, axis=0), axis=1), ((1, 0), (1, 0)))
    height, width = part.shape
    energy = sums[height:, width:] - sums[:-height, width:] - sums[height:, :-width] + sums[:-height, :-width]
    errors = energy - 2 * products[height - 1:picture.shape[0], width - 1:picture.shape[1]] + np.sum(part**2)
    top, left = np.unravel_index(np.argmin(errors), errors.shape)
    return (left, top), psnr(picture[top:top + height, left:left + width], part)


def test_a_window_beyond_the_view_is_brought_into_it_and_the_wheel_moves_the_view(rig):
    alice, bob = users(rig, bobs_screen=(1280, 800))
    window, _ = terminal(bob, "30x8+900+600")
    bob.display.type("Far away\n")
    view = share_terminal(bob, alice)
    bob.display.xdotool("mousemove", 0, 0)
    left, top, right, bottom = bob.display.frame(window)
    terminal_picture = bob.display.screenshot().crop((left, top, right, bottom))

    def place():
        (x, y), alike = find(view.display.screenshot(view.id), terminal_picture)
        return alike > 30 and (x, y)

    wait_until(place, "Bob's window in Alice's view")
    first = place()
    view_left, view_top, width, height = view.display.geometry(view.id)
    view.display.xdotool("mousemove", view_left + width // 2, view_top + height - 60, "click", "4")
    wait_until(lambda: (moved := place()) and moved[1] > first[1], "the view to scroll up")


def test_a_declined_request_and_a_shared_window_that_ends_are_explained(rig):
    alice, bob = users(rig)
    alice.act(bob, "View desktop")
    alice.hold_toasts()
    bob.window("DSREQUEST").click("Decline")
    alice.see_toast("The desktop share was declined or has ended.")
    assert not alice.screen("DSHARE.*")

    terminal(bob, "40x10+20+30")
    view = share_terminal(bob, alice)

    def white():
        shot = np.asarray(view.display.screenshot(view.id))
        return np.mean(np.all(shot > 240, axis=2)) > 0.05

    wait_until(white, "the terminal in Alice's window")
    alice.hold_toasts()
    bob.main.click("Stop")
    view.wait_closed()
    alice.see_toast("The shared window is no longer shown.")
