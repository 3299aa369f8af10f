#!/usr/bin/env python3
"""A user counts the objects of a picture: seven dark disks on white, in a 24-bit
picture. Process > Segmentation & Count > Auto... opens the counting dialog; Add >
OTSU Dark makes a class named by the user; OK counts. The Segmentation & Count pane
then lists seven objects of that class, each at the centre of one disk and of about
its area, with their total; Export to CSV writes a line for each of them.

    counting_journey.py <kestrix> <work dir>
"""

import csv
import math
import os
import subprocess

import journey as j

CENTRES = [(30 + 35 * i, 60) for i in range(7)]
RADIUS = 10
CLASS = "Nuclei"


def run(program, work):
    picture = os.path.join(work, "disks.png")
    draw = []
    for x, y in CENTRES:
        draw += ["-draw", f"circle {x},{y} {x + RADIUS},{y}"]
    subprocess.run(["convert", "-size", "280x120", "xc:white", "-fill", "black", *draw, "PNG24:" + picture], check=True)
    with j.Kestrix(program, work, [picture]) as k:
        k.choose_menu("Process", "Segmentation & Count", "Auto...")
        dialog = k.dialog("Count")
        add = j.wait_for("the Add button", lambda: dialog.find("button menu", "Add"))
        x, y, w, h = add.extents()
        j.click(x + w - 5, y + h // 2)
        # Its menu (RGB Histogram, HSV Histogram, Color Cube | Watershed, OTSU Dark, OTSU
        # Bright) is not on the accessibility bus: chosen by keys.
        for _ in range(5):
            j.key("Down")
        j.key("Return")
        method = k.dialog("OTSU Dark")
        j.click(*j.wait_for("the class name field", lambda: method.find("text")).centre())
        j.key("ctrl+a")
        j.type_text(CLASS)
        j.click(*method.find("push button", "OK").centre())
        j.wait_for("the class's dialog closed", lambda: k.app.find(name="OTSU Dark", depth=1) is None)
        j.click(*dialog.find("push button", "OK").centre())
        j.wait_for("the counting dialog closed", lambda: k.app.find(name="Count", depth=1) is None)

        k.choose_menu("View", "Segmentation & Count")
        pane = j.wait_for("the Segmentation & Count pane", lambda: next(
            (f for f in k.window.children() if f.role == "frame" and f.name.startswith("Segmentation")), None))
        table = j.Table(j.wait_for("the result table", lambda: pane.find("table")))
        rows = j.wait_for("the counted objects", lambda: (lambda r: r if any(x["Step"] == "Total" for x in r) else None)(
            table.rows()))
        objects = [r for r in rows if r["Step"].isdigit()]
        j.check(len(objects) == len(CENTRES), f"{len(objects)} objects counted, not {len(CENTRES)}: {objects}")
        want_area = math.pi * RADIUS ** 2
        for row, (cx, cy) in zip(sorted(objects, key=lambda r: float(r["Center"].strip("()").split(",")[0])), CENTRES):
            x, y = (float(v) for v in row["Center"].strip("()").split(","))
            j.check(math.hypot(x - cx, y - cy) <= 1, f"an object at ({x}, {y}), the disk at ({cx}, {cy})")
            j.check(abs(float(row["Area"]) - want_area) <= 0.15 * want_area, f"an object of area {row['Area']}")
            j.check(row["Category"] == CLASS, f"an object of class {row['Category']!r}")
        total = next(r for r in rows if r["Step"] == "Total")
        j.check(abs(float(total["Area"]) - sum(float(r["Area"]) for r in objects)) < 0.02 * len(objects),
                f"the total area {total['Area']}")
        k.screenshot("counted")

        # Export to CSV, read back: a line per object, in the table's order and values.
        csv_path = os.path.join(work, "objects.csv")
        j.click(*j.wait_for("the Export to CSV button", lambda: pane.find("push button", "Export to CSV", depth=6)).centre())
        save = k.dialog("Save As")
        j.click(*j.wait_for("the file name field", lambda: save.find("text", "File name:", depth=6)).centre())
        j.key("ctrl+a")
        j.type_text(csv_path)
        j.key("Return")
        j.wait_for("the CSV file", lambda: os.path.isfile(csv_path) and os.path.getsize(csv_path) > 0)
        with open(csv_path, encoding="utf-8-sig", newline="") as f:
            lines = list(csv.reader(f))
        j.check(len(lines) == len(objects), f"{len(lines)} lines for {len(objects)} objects: {lines}")
        for line, row in zip(lines, objects):
            shown = [row[h] for h in ("Category", "Center", "Perimeter", "Area", "Percent", "Mean Intensity")]
            j.check(line == shown, f"the line {line} for the object shown as {shown}")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
