"""Faults during a desktop share: each side is told what happened, nothing hangs, and both sign in and share again."""

from rig.desktop import fill_disk, friends, stored_files
from rig.processes import wait_until

# A peer that vanishes is declared offline, and its sessions end, once a keep-alive has gone unanswered for 48 s.
PEER_GONE = 48 + 8 + 30
VIEWING = "You are viewing their desktop"
VIEWED = "Alice sees your desktop"


def view_desktop(alice, bob):
    alice.act(bob, "View desktop")
    bob.window("DSREQUEST").click("Allow viewing")
    view = alice.window("DSHARE.*")
    view.see(VIEWING)
    bob.main.see(VIEWED)
    return view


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
    service = alice.service
    view = view_desktop(alice, bob)
    service.process.kill()

    view.see(VIEWING)  # Peers need no service for a share of their own.
    stop_viewing(alice, bob, view)
    alice.go("Menu", "Sign out")
    alice.main.fill("Password", "correct horse\n")
    alice.main.see("The service cannot be reached.")

    service.start()
    alice.main.click("Sign in")
    alice.main.see("Add a contact")
    share_again(alice, bob)


def test_a_share_goes_on_through_loss(rig):
    alice, bob = friends(rig, "alice", "bob", sound=False)
    view = view_desktop(alice, bob)
    bob.host.lose(5)
    before = view.screenshot()
    bob.display.start("xterm", "-T", "terminal", "-geometry", "60x20+100+100", "-bg", "white")
    bob.display.wait_for_window("^terminal$")
    wait_until(lambda: view.screenshot() != before, "the terminal in Alice's window")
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
