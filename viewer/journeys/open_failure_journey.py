#!/usr/bin/env python3
"""A user opens a file the standard edition cannot read (a FITS picture) with File >
Open Image...: a warning shows, and once it is closed no tab is left behind;
a picture opened next shows in a tab of its own as usual.

    open_failure_journey.py <kestrix> <work dir>
"""

import os
import subprocess
import sys

import journey as j

SIZE = (160, 90)
FILL = "rgb(150,90,200)"


def tabs(k):
    """The names of the tabs that show; a tab just removed may still be listed by its
    bar for a moment, as an object that no longer answers: it is left out."""
    names, level = [], [k.window]
    for _ in range(8):
        following = []
        for node in level:
            try:
                children = node.children()
            except j.dbus.DBusException:
                continue
            for child in children:
                try:
                    if child.role == "page tab" and child.shown():
                        names.append(child.name.rstrip("*"))
                except j.dbus.DBusException:
                    continue
                following.append(child)
        level = following
    return names


def windows(k):
    """The program's windows that show on the X server."""
    return subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(k.proc.pid), "--name", "."],
                          capture_output=True, text=True).stdout.split()


def open_image(k, path):
    k.choose_menu("File", "Open Image...")
    dialog = k.dialog("Open")
    j.click(*j.wait_for("the file name field", lambda: dialog.find("text", "File name:", depth=6)).centre())
    j.key("ctrl+a")
    j.type_text(path)
    j.key("Return")
    j.wait_for("the Open dialog closed", lambda: k.app.find(name="Open", depth=1) is None)


def run(program, work):
    fits = os.path.join(work, "stars.fits")
    subprocess.run([sys.executable, "-c", "import numpy, sys\nfrom astropy.io import fits\n"
                    "fits.PrimaryHDU(numpy.arange(9000, dtype=numpy.uint16).reshape(90, 100)).writeto(sys.argv[1])",
                    fits], check=True)
    picture = j.make_picture(os.path.join(work, "cells.png"), SIZE, FILL, [(5, 5, 30, 20)])
    with j.Kestrix(program, work) as k:
        docks = tabs(k)
        open_image(k, fits)
        # The warning is a window of its own on the screen (the accessibility bus does
        # not show message boxes opened while a file is read).
        j.wait_for("the warning's window", lambda: len(windows(k)) == 2)
        j.key("Return")
        j.wait_for("the warning closed", lambda: len(windows(k)) == 1)
        j.wait_for("the warning closed and no tab left for the file", lambda: tabs(k) == docks)
        open_image(k, picture)
        j.wait_for("the picture's tab", lambda: tabs(k) == docks + ["cells.png"])
        j.Picture(k, FILL, SIZE)
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
