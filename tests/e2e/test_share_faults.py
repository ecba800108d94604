"""Faults during a desktop share: each side is told what happened, nothing hangs, and both sign in and share again."""

import numpy as np
from rig.desktop import PEER_GONE, fill_disk, friends, stored_files, view_desktop
from rig.processes import wait_until

VIEWING = "You are viewing their desktop"
VIEWED = "Alice sees your desktop"
STRIP_HEIGHT = 90  # Of the viewer's window, above the pane.


def stop_viewing(alice, bob, view):
    view.click("Stop")
    view.wait_closed()
    bob.main.see_no(VIEWED)


def share_again(alice, bob):
    """Once each sees the other online, a new share starts and stops."""
    alice.see_presence(bob, "Online")
    bob.see_presence(alice, "Online")
    stop_viewing(alice, bob, view_desktop(alice, bob))


def test_a_killed_sharer_is_told_to_the_viewer(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    view_desktop(alice, bob)
    alice.hold_toasts()
    bob.process.kill()

    alice.see_toast("The connection to Bob was lost, so the desktop share has ended.", timeout=PEER_GONE)
    assert not alice.screen("DSHARE.*")
    alice.see_presence(bob, "Offline", timeout=PEER_GONE)

    bob.start_signed_in()
    share_again(alice, bob)


def test_a_cut_link_ends_the_share_on_both_sides_and_both_sign_in_again(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    view = view_desktop(alice, bob)

    alice.host.link_down()
    # Her own side of the share ends with her session, which the main window explains.
    alice.main.see("The network connection is lost. You will be signed in again as soon as it is back.")
    view.wait_closed()
    bob.main.see("The connection to Alice was lost, so your desktop is no longer shown.", timeout=PEER_GONE)
    bob.main.see_no(VIEWED)

    alice.host.link_up()
    alice.main.see("Add a contact")
    share_again(alice, bob)


def test_the_service_killed_during_a_share(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    view = view_desktop(alice, bob)
    alice.service.process.kill()

    view.see(VIEWING)  # Peers need no service for a share of their own.
    stop_viewing(alice, bob, view)
    alice.sign_in_past_a_dead_service()
    share_again(alice, bob)


def white_in(view):
    """How many pixels of the share pane, below the strip, are white."""
    pane = np.asarray(view.screenshot())[STRIP_HEIGHT:]
    return np.count_nonzero(np.all(pane > 230, axis=-1))


def test_a_share_goes_on_through_loss(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    view = view_desktop(alice, bob)
    bob.host.lose(5)
    before = white_in(view)
    bob.display.start("xterm", "-T", "terminal", "-geometry", "60x20+100+100", "-bg", "white")
    bob.display.wait_for_window("^terminal$")
    # Bob's desktop is dark: the terminal is the only white there, some ten thousand pixels even if drawn smaller.
    wait_until(lambda: white_in(view) > before + 10_000, "the terminal in Alice's window")
    stop_viewing(alice, bob, view)
    bob.host.heal()


def test_a_full_disk_during_a_share_is_told_and_tears_no_settings(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    view = view_desktop(alice, bob)
    settings = stored_files(bob)
    assert len(settings) >= 2  # The client's and the user's.
    small = fill_disk(bob)
    assert stored_files(bob) == settings

    bob.go("Menu", "Preferences")
    preferences = bob.window("PREFS")
    preferences.click("General")
    preferences.click("Play a sound when a message arrives")
    preferences.click("Save")
    bob.main.see("Your preferences could not be saved, and they apply only until you quit.")
    view.see(VIEWING)
    stop_viewing(alice, bob, view)
    bob.stop()
    assert stored_files(bob) == settings

    bob.host.run("umount", bob.folder)
    bob.host.run("umount", small)
    bob.start_signed_in()
    share_again(alice, bob)
