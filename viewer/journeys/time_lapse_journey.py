#!/usr/bin/env python3
"""A user runs a time-lapse on a simulated camera: Capture > Start Time-lapse (Auto
Capture)..., one picture a second, three in all, as TIFF into a folder typed on the
second page. Three files are written, no fourth follows; the milliseconds their names
carry are about a second apart, and tiffinfo reads each as a picture of the camera's
size.

    time_lapse_journey.py <kestrix> <work dir>
"""

import os
import re
import subprocess
import time

import journey as j

CAMERA = "M15B2"          # the library's simulated model SIM-M15B2
SENSOR = (1920, 1080)
COUNT = 3
SLOT = 1                  # seconds between pictures


def fields_by_row(dialog):
    return sorted((t for t in dialog.find_all("text", depth=8) if t.shown()), key=lambda t: t.extents()[1])


def type_into(field, text):
    j.click(*field.centre())
    j.key("ctrl+a")
    j.type_text(text)
    j.wait_for(f"\"{text}\" typed", lambda: field.text() == text)


def stamp_seconds(name):
    """The time a yyyymmddHHMMSSsss name holds, in seconds of its day."""
    m = re.fullmatch(r"\d{8}(\d\d)(\d\d)(\d\d)(\d{3})\.tif", name)
    j.check(m, f"the file name {name} is not of the chosen yyyymmddHHMMSSsss form")
    hh, mm, ss, ms = (int(v) for v in m.groups())
    return hh * 3600 + mm * 60 + ss + ms / 1000


def run(program, work):
    os.environ["OSTREL_SIMULATE"] = "SIM-" + CAMERA
    folder = os.path.join(work, "lapse")
    with j.Kestrix(program, work) as k:
        k.open_camera(CAMERA)
        j.wait_for("the live window's tab", lambda: any(
            t.name == f"Video [{CAMERA}]" for t in k.window.find_all("page tab", depth=8)))
        k.choose_menu("Capture", "Start Time-lapse (Auto Capture)...")
        wizard = k.dialog("Time-lapse")
        j.click(*j.wait_for("Image", lambda: wizard.find("radio button", "Image", depth=8)).centre())
        j.click(*j.wait_for("Time slot", lambda: wizard.find("radio button", "Time slot(second)", depth=8)).centre())
        total = j.wait_for("Total Images", lambda: wizard.find("check box", "Total Images", depth=8))
        if not total.checked():
            j.click(*total.centre())
        slot_field, total_field = fields_by_row(wizard)[:2]
        type_into(slot_field, str(SLOT))
        type_into(total_field, str(COUNT))
        j.click(*wizard.find("push button", "Next >").centre())

        base = j.wait_for("the Base field", lambda: next(
            (t for t in fields_by_row(wizard) if "/" in t.text()), None))
        type_into(base, folder)
        j.wait_for("TIFF chosen", lambda: wizard.find("combo box", "tif (TIFF)", depth=8))
        j.wait_for("the timed name form", lambda: wizard.find("combo box", "yyyymmddHHMMSSsss", depth=8))
        k.screenshot("names")
        j.click(*j.wait_for("Finish", lambda: wizard.find("push button", "Finish")).centre())
        j.wait_for("the wizard closed", lambda: k.app.find(name="Time-lapse", depth=1) is None)

        def written():
            if not os.path.isdir(folder):
                return None
            names = sorted(n for n in os.listdir(folder) if n.endswith(".tif"))
            return names if len(names) >= COUNT else None
        names = j.wait_for(f"{COUNT} pictures in {folder}", written, timeout=j.WAIT + COUNT * SLOT)
        k.screenshot("running")
        # The time-lapse ends at its count: no picture follows within two more slots.
        time.sleep(2 * SLOT + 0.5)
        names = sorted(n for n in os.listdir(folder) if n.endswith(".tif"))
        j.check(len(names) == COUNT, f"{len(names)} pictures written for a time-lapse of {COUNT}: {names}")
        stamps = [stamp_seconds(n) for n in names]
        gaps = [b - a for a, b in zip(stamps, stamps[1:])]
        # A loaded machine may take a frame late, never early.
        j.check(all(0.8 * SLOT <= g <= 4 * SLOT for g in gaps), f"pictures {gaps} s apart for a slot of {SLOT} s")
        for name in names:
            path = os.path.join(folder, name)
            info = subprocess.run(["tiffinfo", path], capture_output=True, text=True)
            j.check(info.returncode == 0 and f"Image Width: {SENSOR[0]} Image Length: {SENSOR[1]}" in info.stdout,
                    f"tiffinfo of {name}: {info.stdout} {info.stderr}")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
