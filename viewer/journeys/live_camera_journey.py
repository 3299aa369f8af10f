#!/usr/bin/env python3
"""A user works with a simulated camera: a double click on it in the camera pane opens
its live window; a region drawn with Rectangle Select on the live picture shows its
size, in picture pixels, on the ROI group's size button (and follows a second region);
Quick Save writes the live picture cropped to the region, and the status bar names the
file.

    live_camera_journey.py <kestrix> <work dir>
"""

import os
import re
import subprocess

import journey as j

CAMERA = "M15B2"          # the library's simulated model SIM-M15B2
SENSOR = (1920, 1080)


def roi_size(k, pane):
    """The ROI group's size button text as (width, height), or None while empty."""
    apply = j.wait_for("the ROI group's Apply button", lambda: pane.find("push button", "Apply", depth=9))
    ax, ay, _, _ = apply.extents()
    for button in pane.find_all("push button", depth=9):
        x, y, w, h = button.extents()
        if 0 < ay - y < 60 and button.name not in ("ROI", "Apply", "Maximum", "Preset"):
            m = re.fullmatch(r"\s*(\d+)\s*[x×]\s*(\d+)\s*", button.name)
            return (int(m.group(1)), int(m.group(2))) if m else None
    raise j.JourneyFailed("no size button above Apply in the ROI group")


def zoom(k):
    box = next(c for c in k.toolbar().children() if c.role == "combo box" and c.name.endswith("%"))
    return float(box.name.rstrip("%")) / 100


def run(program, work):
    os.environ["OSTREL_SIMULATE"] = "SIM-" + CAMERA
    with j.Kestrix(program, work) as k:
        pane = k.open_camera(CAMERA)
        live = j.wait_for("the live window's tab", lambda: next(
            (t for t in k.window.find_all("page tab", depth=8) if t.name == f"Video [{CAMERA}]"), None))
        status = j.wait_for("the status bar", lambda: k.window.find("status bar", depth=1))
        j.wait_for("the live size in the status bar",
                   lambda: any(c.name == f"{SENSOR[0]} x {SENSOR[1]}" for c in status.find_all("label", depth=3)))
        j.click(*j.wait_for("the ROI group", lambda: pane.find("push button", "ROI", depth=8)).centre())
        j.wait_for("the ROI group open with an empty size", lambda: roi_size(k, pane) is None)

        # The live picture fills the window's middle: regions drawn there lie on it.
        area = j.wait_for("the live window's area", lambda: next(
            (n for n in k.window.find_all("layered pane", depth=6) if n.shown()), None))
        x, y, w, h = area.extents()
        cx, cy = x + w // 2, y + h // 2
        j.click(*k.button("Rectangle Select").centre())
        scale = zoom(k)
        for dx, dy in ((108, 54), (60, 90)):
            j.drag([(cx - dx, cy - dy), (cx + dx, cy + dy)])
            want = (2 * dx / scale, 2 * dy / scale)
            size = j.wait_for("the region's size on the ROI group", lambda: roi_size(k, pane))
            j.check(all(abs(g - e) <= 0.03 * e + 3 for g, e in zip(size, want)),
                    f"the ROI group shows {size} for a region of about {want[0]:.0f} x {want[1]:.0f}")
        k.screenshot("region")

        # Quick Save: the status bar names the file, which holds the region drawn.
        j.click(*k.button("Quick Save").centre())
        notice = j.wait_for("the quick-save notice", lambda: next(
            (c.name for c in status.find_all("label", depth=3) if ": /" in c.name), None))
        path = notice.split(": ", 1)[1]
        j.wait_for(f"the quick-saved file {path}", lambda: os.path.isfile(path) and os.path.getsize(path) > 0)
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True,
                              text=True).stdout.split()
        # The file holds the region as drawn; the ROI group shows it widened to even
        # edges, as the camera takes it (at most 2 more on each side).
        region = roi_size(k, pane)
        j.check(all(abs(int(g) - e) <= 0.02 * e + 2 for g, e in zip(size, want)),
                f"the quick-saved picture is {size} for a region of about {want[0]:.0f} x {want[1]:.0f}")
        j.check(all(0 <= e - int(g) <= 4 for g, e in zip(size, region)),
                f"the quick-saved picture is {size}, the ROI group shows {region}")
        j.check(live.shown(), "the live window went")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
