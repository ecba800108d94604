"""A program that the desktop opens files of some types with, which notes what it was given and nothing else."""


def install_viewer(host, *types):
    """Makes it the one for these MIME types in the host's home. Returns the file into which it writes the path."""
    home = host.folder
    viewed = home / "viewed"
    (viewer := home / "viewer").write_text(f'#!/bin/sh\nprintf %s "$1" > {home}/viewing && mv {home}/viewing {viewed}\n')
    viewer.chmod(0o700)
    (applications := home / ".local/share/applications").mkdir(parents=True, exist_ok=True)
    (applications / "viewer.desktop").write_text(f"[Desktop Entry]\nType=Application\nName=Viewer\nExec={viewer} %f\n")
    defaults = "".join(f"{kind}=viewer.desktop\n" for kind in types)
    (applications / "mimeapps.list").write_text(f"[Default Applications]\n{defaults}")
    return viewed
