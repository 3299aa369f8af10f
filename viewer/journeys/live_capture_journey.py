#!/usr/bin/env python3
"""A user captures from a simulated camera: another resolution chosen in the camera
pane's list reaches the stream (the status bar shows the new size) and the snap (the
snapped picture has it); the snapped picture saved as TIFF and as FITS is read back
with tiffinfo and astropy. With RAW chosen as the capture format a time-lapse offers
DNG first and writes its pictures as DNG files of the sensor's samples, which LibRaw's
raw-identify and exiftool read back at the stream's size.

    live_capture_journey.py <kestrix> <work dir>
"""

import os
import re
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


def fits_shape(path):
    """The data shape astropy reads from the first HDU that holds data."""
    out = subprocess.run(["/usr/bin/python3", "-c",
                          "import sys\nfrom astropy.io import fits\n"
                          "with fits.open(sys.argv[1]) as f:\n"
                          "    print(next(h.data.shape for h in f if h.data is not None))", path],
                         capture_output=True, text=True)
    j.check(out.returncode == 0, f"astropy cannot read {path}: {out.stderr}")
    return tuple(int(v) for v in out.stdout.strip().strip("()").split(",") if v.strip())


def choose_entry(pane, name):
    """`name` chosen in the pane's list that offers it."""
    j.choose_list_entry(lambda: j.list_offering(pane, name), lambda shown: shown == name, name)


def typed(field, text):
    j.click(*field.centre())
    j.key("ctrl+a")
    j.type_text(text)
    j.wait_for(f"\"{text}\" in the field", lambda: field.text() == text)


def raw_time_lapse(k, pane, folder, count):
    """RAW as the capture format, then a time-lapse of `count` pictures a second apart
    into `folder` with the file type the wizard offers; answers the files written."""
    choose_entry(pane, "RAW")
    k.choose_menu("Capture", "Start Time-lapse (Auto Capture)...")
    wizard = k.dialog("Time-lapse")
    j.click(*j.wait_for("Time slot", lambda: wizard.find("radio button", "Time slot(second)", depth=8)).centre())
    total = j.wait_for("Total Images", lambda: wizard.find("check box", "Total Images", depth=8))
    if not total.checked():
        j.click(*total.centre())
    by_row = lambda: sorted(wizard.find_all("text", depth=8), key=lambda t: t.extents()[1])
    slot, times = by_row()[:2]
    typed(slot, "1")
    typed(times, str(count))
    j.click(*wizard.find("push button", "Next >").centre())
    # A RAW series offers DNG first.
    j.wait_for("DNG offered", lambda: wizard.find("combo box", "dng (DNG)", depth=8))
    typed(j.wait_for("the Base field", lambda: next((t for t in by_row() if "/" in t.text()), None)), folder)
    j.wait_for("a .dng sample name", lambda: any(t.text().endswith(".dng") for t in by_row()))
    k.screenshot("raw_time_lapse")
    j.click(*j.wait_for("Finish", lambda: wizard.find("push button", "Finish")).centre())

    def written():
        names = sorted(n for n in os.listdir(folder) if n.endswith(".dng")) if os.path.isdir(folder) else []
        paths = [os.path.join(folder, n) for n in names]
        return paths if len(paths) >= count and all(os.path.getsize(p) > 0 for p in paths) else None
    paths = j.wait_for(f"{count} DNG pictures in {folder}", written, timeout=j.WAIT + count)
    k.screenshot("raw_time_lapse_done")
    # Neither "a picture could not be captured" nor a failed save was shown.
    others = [top.name for top in k.app.children() if not (top.name == "Kestrix" and top.role == "frame")]
    messages = [l.name for top in k.app.children() if top.role != "frame" for l in top.find_all("label", depth=6)]
    j.check(not messages, f"the time-lapse showed {others}: {messages}")
    return paths


def run(program, work):
    os.environ["OSTREL_SIMULATE"] = "SIM-" + CAMERA
    with j.Kestrix(program, work) as k:
        pane = k.open_camera(CAMERA)
        status_shows(k, size_text(SENSOR))

        # Another resolution from the list: the stream takes it.
        choose_entry(pane, size_text(SMALL))
        status_shows(k, size_text(SMALL))
        k.screenshot("small_resolution")

        # Snap: a new picture window with a picture of the new size.
        before = len(picture_tabs(k))
        j.click(*j.wait_for("Snap", lambda: pane.find("push button", "Snap", depth=9)).centre())
        j.wait_for("the snapped picture's window", lambda: len(picture_tabs(k)) > before)
        k.screenshot("snapped")
        tiff = os.path.join(work, "snap.tif")
        j.save_as(k, tiff)
        info = subprocess.run(["tiffinfo", tiff], capture_output=True, text=True)
        j.check(info.returncode == 0 and f"Image Width: {SMALL[0]} Image Length: {SMALL[1]}" in info.stdout,
                f"tiffinfo of the snap: {info.stdout} {info.stderr}")
        fits = os.path.join(work, "snap.fits")
        j.save_as(k, fits)
        shape = fits_shape(fits)
        j.check(shape[-2:] == (SMALL[1], SMALL[0]), f"astropy reads the FITS snap as {shape}, not {SMALL[1]} x {SMALL[0]}")

        for dng in raw_time_lapse(k, pane, os.path.join(work, "raw series"), 2):
            identified = subprocess.run(["raw-identify", "-v", dng], capture_output=True, text=True)
            size = re.search(r"^Image size:\s+(\d+) x (\d+)$", identified.stdout, re.M)
            j.check(identified.returncode == 0 and size and (int(size[1]), int(size[2])) == SMALL
                    and re.search(r"^Raw colors: 1$", identified.stdout, re.M),
                    f"raw-identify of {dng}: {identified.stdout} {identified.stderr}")
            tags = subprocess.run(["exiftool", "-s3", "-PhotometricInterpretation", "-BitsPerSample", dng],
                                  capture_output=True, text=True)
            j.check(tags.stdout.split() == ["Linear", "Raw", "8"], f"exiftool reads {dng} as {tags.stdout!r}")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
