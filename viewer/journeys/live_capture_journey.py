#!/usr/bin/env python3
"""A user captures from a simulated camera: another resolution chosen in the camera
pane's list reaches the stream (the status bar shows the new size) and the snap (the
snapped picture has it); the snapped picture saved as TIFF and as FITS is read back
with tiffinfo and astropy.

    live_capture_journey.py <kestrix> <work dir>
"""

import os
import subprocess

import journey as j

CAMERA = "M15B2"          # the library's simulated model SIM-M15B2
SENSOR = (1920, 1080)
SMALL = (960, 540)        # its second resolution


def size_text(size):
    return f"{size[0]} x {size[1]}"


def status_shows(k, text):
    status = j.wait_for("the status bar", lambda: k.window.find("status bar", depth=1))
    return j.wait_for(f"\"{text}\" in the status bar",
                      lambda: any(c.name == text for c in status.find_all("label", depth=3)))


def picture_tabs(k):
    return [t for t in k.window.find_all("page tab", depth=8) if not t.name.startswith("Video [")]


def save_as(k, path):
    k.choose_menu("File", "Save As...")
    dialog = k.dialog("Save As")
    j.click(*j.wait_for("the file name field", lambda: dialog.find("text", "File name:", depth=6)).centre())
    j.key("ctrl+a")
    j.type_text(path)
    j.key("Return")
    j.wait_for(f"{path} written", lambda: os.path.isfile(path) and os.path.getsize(path) > 0)
    j.wait_for("the Save As dialog closed", lambda: k.app.find(name="Save As", depth=1) is None)


def fits_shape(path):
    """The data shape astropy reads from the first HDU that holds data."""
    out = subprocess.run(["/usr/bin/python3", "-c",
                          "import sys\nfrom astropy.io import fits\n"
                          "with fits.open(sys.argv[1]) as f:\n"
                          "    print(next(h.data.shape for h in f if h.data is not None))", path],
                         capture_output=True, text=True)
    j.check(out.returncode == 0, f"astropy cannot read {path}: {out.stderr}")
    return tuple(int(v) for v in out.stdout.strip().strip("()").split(",") if v.strip())


def run(program, work):
    os.environ["OSTREL_SIMULATE"] = "SIM-" + CAMERA
    with j.Kestrix(program, work) as k:
        pane = k.open_camera(CAMERA)
        status_shows(k, size_text(SENSOR))

        # Another resolution from the list: the stream takes it.
        box = j.wait_for("the resolution list", lambda: next(
            (c for c in pane.find_all("combo box", depth=9) if c.name == size_text(SENSOR)), None))
        j.wait_for("the resolution list enabled", box.enabled)
        j.click(*box.centre())
        item = j.wait_for(f"{size_text(SMALL)} in the list", lambda: next(
            (i for i in box.find_all("list item", depth=3) if i.name == size_text(SMALL) and i.shown()), None))
        j.click(*item.centre())
        j.wait_for("the list showing the new size", lambda: box.name == size_text(SMALL))
        status_shows(k, size_text(SMALL))
        k.screenshot("small_resolution")

        # Snap: a new picture window with a picture of the new size.
        before = len(picture_tabs(k))
        j.click(*j.wait_for("Snap", lambda: pane.find("push button", "Snap", depth=9)).centre())
        j.wait_for("the snapped picture's window", lambda: len(picture_tabs(k)) > before)
        k.screenshot("snapped")
        tiff = os.path.join(work, "snap.tif")
        save_as(k, tiff)
        info = subprocess.run(["tiffinfo", tiff], capture_output=True, text=True)
        j.check(info.returncode == 0 and f"Image Width: {SMALL[0]} Image Length: {SMALL[1]}" in info.stdout,
                f"tiffinfo of the snap: {info.stdout} {info.stderr}")
        fits = os.path.join(work, "snap.fits")
        save_as(k, fits)
        shape = fits_shape(fits)
        j.check(shape[-2:] == (SMALL[1], SMALL[0]), f"astropy reads the FITS snap as {shape}, not {SMALL[1]} x {SMALL[0]}")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
