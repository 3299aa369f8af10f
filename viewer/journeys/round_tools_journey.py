#!/usr/bin/env python3
"""A user measures with the toolbar's round and outline tools: both annuli, both circle
pairs, the arc, every ellipse, the three-point rectangle, both curves and both
polygons (the multipoint forms ended by a right click, the random ones drawn by a drag
and ended by a right click). Each shape must show on the picture before its last
action and stay after it; its row in the sheet (calibrated, in micrometres) must give
the diameters, areas, lengths, distances and angles computed here from the clicks.
Then the measurements leave the program: the sheet exported as CSV (read back here,
row by row against the sheet) and the layers exported as a measurement file, which a
new run of the program imports into the same picture: the sheet shows the same rows.

    round_tools_journey.py <kestrix> <work dir>
"""

import csv
import math
import os

import journey as j
import measuring as m

FILL = "rgb(226,219,197)"
FILL_RGB = (226, 219, 197)
SIZE = (600, 360)


def circles(*pairs):
    return sum((m.circle_outline(c, r) for c, r in pairs), [])


def annulus_centre():
    c, r1, r2 = (75, 75), 50, 70
    return ("arrow", "Annulus", "Center+Radius", [("click", c), ("click", (c[0] + r1, c[1])), ("click", (c[0] + r2, c[1]))],
            {"Diameter": (2 * r1, 2 * r2), "Area": (math.pi * r1 * r1, math.pi * r2 * r2)}, circles((c, r1), (c, r2)))


def annulus3():
    a, b, c, outer = (220, 35), (260, 75), (220, 115), (220, 135)
    centre, r = m.circumcircle(a, b, c)
    r2 = m.dist(centre, outer)
    return ("face", "Annulus", "3 Points", [("click", q) for q in (a, b, c, outer)],
            {"Diameter": (2 * r, 2 * r2), "Area": (math.pi * r * r, math.pi * r2 * r2)}, circles((centre, r), (centre, r2)))


def circle_pair_centre():
    c1, r1, c2, r2 = (340, 50), 30, (450, 50), 20
    return ("arrow", "Two Circles", "Center+Radius",
            [("click", c1), ("click", (c1[0] + r1, c1[1])), ("click", c2), ("click", (c2[0] + r2, c2[1]))],
            {"Diameter": (2 * r1, 2 * r2), "Distance": m.dist(c1, c2), "Angle": m.screen_angle(c1, c2)},
            circles((c1, r1), (c2, r2)))


def circle_pair3():
    first, second = [(330, 110), (360, 140), (330, 170)], [(450, 115), (475, 140), (450, 165)]
    c1, r1 = m.circumcircle(*first)
    c2, r2 = m.circumcircle(*second)
    return ("arrow", "Two Circles", "3 Points", [("click", q) for q in first + second],
            {"Diameter": (2 * r1, 2 * r2), "Distance": m.dist(c1, c2), "Angle": m.screen_angle(c1, c2)},
            circles((c1, r1), (c2, r2)))


def arc():
    a, b, c = (520, 80), (555, 45), (590, 80)
    centre, r = m.circumcircle(a, b, c)
    span = math.pi  # from a over b to c: the upper half
    return ("button", "Arc", None, [("click", a), ("click", b), ("click", c)],
            {"Diameter": 2 * r, "Length": r * span, "Angle": math.degrees(span)},
            m.arc_outline(centre, r, math.pi, 2 * math.pi))


def ellipse2():
    a, b = (20, 180), (180, 260)
    w, h = b[0] - a[0], b[1] - a[1]
    return ("arrow", "Ellipse", "2 Points", [("click", a), ("click", b)],
            {"Diameter": (w, h), "Area": math.pi * w * h / 4, "Eccentricity": math.sqrt(1 - (h / w) ** 2)},
            m.ellipse_outline(((a[0] + b[0]) / 2, (a[1] + b[1]) / 2), w / 2, h / 2))


def ellipse3():
    # One side of its box from the first point to the second, the third on the far side.
    a, b, c = (220, 200), (370, 200), (295, 170)
    w, h = m.dist(a, b), m.line_distance(c, a, b)
    return ("face", "Ellipse", "3 Points", [("click", a), ("click", b), ("click", c)],
            {"Diameter": (w, h), "Area": math.pi * w * h / 4},
            m.ellipse_outline(((a[0] + b[0]) / 2, (a[1] + c[1]) / 2), w / 2, h / 2))


def ellipse5():
    # Five points of the ellipse of centre (480, 230) and half axes 60 and 40.
    pts = [(540, 230), (480, 190), (420, 230), (480, 270), (516, 262)]
    return ("arrow", "Ellipse", "5 Points", [("click", q) for q in pts],
            {"Diameter": (120, 80), "Area": math.pi * 60 * 40}, m.ellipse_outline((480, 230), 60, 40))


def rectangle3():
    a, b, c = (20, 290), (170, 290), (170, 340)
    w, h = m.dist(a, b), m.line_distance(c, a, b)
    corners = [a, b, c, (a[0], c[1]), a]
    return ("arrow", "Rectangle", "3 Points", [("click", a), ("click", b), ("click", c)],
            {"Width": w, "Height": h, "Area": w * h, "Length": 2 * (w + h)}, m.polyline_outline(corners))


def curve_points():
    pts = [(220, 300), (260, 340), (300, 320), (340, 350)]
    return ("arrow", "Curve", "Multipoint Connection", [("click", q) for q in pts] + [("right", pts[-1])],
            {"Length": m.polyline_length(pts)}, m.polyline_outline(pts))


def curve_drawn():
    path = [(380, 300), (420, 330), (460, 300)]
    return ("arrow", "Curve", "Random Connection", [("drag", path), ("right", path[-1])],
            {"Length": m.polyline_length(path)}, m.polyline_outline(path))


def polygon_points():
    pts = [(490, 300), (590, 300), (590, 350)]
    return ("arrow", "Polygon", "Multipoint Connection", [("click", q) for q in pts] + [("right", pts[-1])],
            {"Area": m.shoelace(pts), "Length": m.polyline_length(pts + pts[:1])}, m.polyline_outline(pts + pts[:1]))


def polygon_drawn():
    # Three sides traced: the polygon closes itself, but its length is the traced path
    # without the closing side. The right click that ends it takes back the last point
    # traced, one step of the hand's move (8 px) at most: the last side is that much
    # shorter, the area short by that triangle at most.
    path = [(220, 215), (300, 215), (300, 285), (220, 285)]
    step = 8
    return ("arrow", "Polygon", "Random Connection", [("drag", path), ("right", path[-1])],
            {"Area": m.shoelace(path), "Length": m.polyline_length(path)},
            m.polyline_outline(path[:3] + [(path[3][0] + 12, path[3][1])]),
            {"Length": step, "Area": step * (path[2][1] - path[1][1]) / 2})


CASES = [annulus_centre(), annulus3(), circle_pair_centre(), circle_pair3(), arc(), ellipse2(), ellipse3(), ellipse5(),
         rectangle3(), curve_points(), curve_drawn(), polygon_points(), polygon_drawn()]

# The sheet's columns as the CSV file must give them.
COLUMNS = ("Name", "Diameter", "Area", "Length", "Angle", "Distance", "Width", "Height")


def open_with_sheet(program, work, picture, shown_before):
    """The program with the picture; the sheet shown from the View menu unless the
    program kept it shown from its last run."""
    k = j.Kestrix(program, work, [picture])
    j.Picture(k, FILL, SIZE, "opened")
    if not shown_before:
        k.choose_menu("View", "Measurement Sheet")
    return k


def run(program, work):
    picture = j.make_picture(os.path.join(work, "plate.png"), SIZE, FILL, [(2, 340, 12, 352), (588, 2, 598, 12)])
    exported = os.path.join(work, "home", "plate.csv")
    stored = os.path.join(work, "home", "plate.msm")
    with open_with_sheet(program, work, picture, False) as k:
        per_um = m.calibrate(k, "Plate 10x", 128.0)
        m.choose_unit(k, "Micrometer (µm)")
        p = j.Picture(k, FILL, SIZE)
        rows = 0
        for n, case in enumerate(CASES, start=1):
            rows = m.draw(k, p, FILL_RGB, n, case, per_um, rows)
        sheet = k.sheet_rows(rows)

        # The sheet as CSV, through its own button and a file dialog.
        j.click(*j.wait_for("the sheet's CSV button", lambda: k.window.find("push button", "Export to CSV")).centre())
        m.file_dialog_save(k, None, exported)
        j.wait_for("the CSV file", lambda: os.path.exists(exported) and os.path.getsize(exported) > 0)
        with open(exported, newline="", encoding="utf-8-sig") as f:
            table = list(csv.reader(f))
        header = table[0]
        for column in COLUMNS:
            j.check(column in header, f"the CSV file has no column {column}: {header}")
        records = [dict(zip(header, r)) for r in table[1:] if any(r)]
        j.check(len(records) >= rows, f"the CSV file has {len(records)} rows for {rows} measurements")
        by_name = {r["Name"]: r for r in records}
        for shown in sheet:
            written = by_name.get(shown["Name"])
            j.check(written is not None, f"{shown['Name']} is not in the CSV file")
            for column in COLUMNS[1:]:
                j.check(m.numbers(written[column]) == m.numbers(shown[column]),
                        f"{shown['Name']}: the CSV file has {column} {written[column]!r}, the sheet {shown[column]!r}")

        # The layers as a measurement file.
        k.choose_menu("Layer", "Export...")
        m.file_dialog_save(k, None, stored)
        j.wait_for("the measurement file", lambda: os.path.exists(stored) and os.path.getsize(stored) > 0)
        k.quit_without_saving()

    # A new run: the picture again, its measurements from the file.
    with open_with_sheet(program, work, picture, True) as k:
        j.check(k.sheet().rows() == [], "the picture opened again has measurements before the import")
        k.choose_menu("Layer", "Import...")
        m.file_dialog_save(k, None, stored)
        # An imported file leaves the picture's calibration alone: this picture has none,
        # so the same measurements read in pixels.
        again = k.sheet_rows(rows)
        for before, after in zip(sheet, again):
            j.check(before["Name"] == after["Name"], f"{after['Name']} after the import where {before['Name']} was")
            for column in COLUMNS[1:]:
                scale = per_um ** m.SCALING[column]
                was, now = m.numbers(before[column]), m.numbers(after[column])
                j.check(len(was) == len(now) and all(abs(a * scale - b) <= 0.006 * scale + 0.011 for a, b in zip(was, now)),
                        f"{before['Name']}: {column} {after[column]!r} px after the import, {before[column]!r} µm before")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
