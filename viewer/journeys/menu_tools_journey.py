#!/usr/bin/env python3
"""A user measures with the tools that only the Measurements menu offers: the point,
the multi-segment line (every point after the first two lies on their line), the
three-point lines held horizontal and vertical (the third click places the line), and
the Extras: profile degree and flatness ratio (two lines each), circle and polygon
hollowness and the nuclear/cytoplasmic ratio (two outlines each, a polygon's ended by a
right click). Each shape must show on the picture before its last click and stay after
it; its row in the sheet (calibrated, in micrometres) must give the centres, lengths,
diameters, areas and angles computed here from the clicks. Save then writes the
picture in place, after which Save and Quick Save are disabled.

    menu_tools_journey.py <kestrix> <work dir>
"""

import math
import os
import subprocess

import journey as j
import measuring as m

FILL = "rgb(97,23,140)"
FILL_RGB = (97, 23, 140)
SIZE = (600, 420)


def seg(*points):
    return m.polyline_outline(list(points))


def closed(*points):
    return m.polyline_outline(list(points) + [points[0]])


def snap_collinear(a, b, p):
    """The point of the line a-b that shares a coordinate with p: its x for a line
    nearer the horizontal, its y for one nearer the vertical."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    if abs(dy) > abs(dx):
        return ((p[1] - a[1]) * dx / dy + a[0], p[1])
    return (p[0], (p[0] - a[0]) * dy / dx + a[1])


def point():
    p = (50, 50)
    return ("menu", "Point", None, [("click", p)], {"Center": p}, [p])


def multi_segment():
    a, b = (100, 40), (180, 60)
    further = [(220, 120), (260, 20)]  # placed on whole pixels: (220, 70), (260, 80)
    placed = [a, b] + [snap_collinear(a, b, q) for q in further]
    return ("menu", "Line", "Multipoint Connection",
            [("click", q) for q in [a, b] + further] + [("right", further[-1])],
            {"Length": m.polyline_length(placed), "Angle": m.screen_angle(a, b) % 180}, seg(*placed))


def three_point_held(entry, a, b, c):
    """The first two clicks give the length along the held direction; the third click
    places the line."""
    if entry == "Horizontal":
        ends = ((a[0], c[1]), (b[0], c[1]))
    else:
        ends = ((c[0], a[1]), (c[0], b[1]))
    centre = ((ends[0][0] + ends[1][0]) / 2, (ends[0][1] + ends[1][1]) / 2)
    return ("menu", "Line (3 Points)", entry, [("click", a), ("click", b), ("click", c)],
            {"Length": m.dist(*ends), "Angle": m.screen_angle(*sorted(ends)) % 180, "Center": centre}, seg(*ends))


def two_lines(entry, a, b, c, d):
    return ("menu", "Extras", entry, [("click", q) for q in (a, b, c, d)],
            {"Length": (m.dist(a, b), m.dist(c, d))}, seg(a, b) + seg(c, d))


def circle_hollowness():
    outer = [(100, 200), (160, 260), (100, 320)]
    inner = [(100, 230), (130, 260), (100, 290)]
    (c1, r1), (c2, r2) = m.circumcircle(*outer), m.circumcircle(*inner)
    return (("menu", ("Extras", "Hollowness"), "Circle Hollowness", [("click", q) for q in outer + inner],
             {"Diameter": (2 * r1, 2 * r2), "Area": (math.pi * r1 ** 2, math.pi * r2 ** 2),
              "Length": (2 * math.pi * r1, 2 * math.pi * r2)},
             m.circle_outline(c1, r1) + m.circle_outline(c2, r2)))


def two_outlines(path, entry, outer, inner):
    """Two polygons by clicks, each ended by a right click on its last point."""
    actions = ([("click", q) for q in outer] + [("right", outer[-1])] +
               [("click", q) for q in inner] + [("right", inner[-1])])
    return ("menu", path, entry, actions, {"Area": (m.shoelace(outer), m.shoelace(inner))},
            closed(*outer) + seg(*inner))


CASES = [
    point(),
    multi_segment(),
    three_point_held("Horizontal", (300, 40), (420, 50), (360, 80)),
    three_point_held("Vertical", (470, 30), (480, 150), (530, 90)),
    two_lines("Profile Degree", (200, 180), (320, 180), (200, 210), (290, 215)),
    two_lines("Flatness Ratio", (360, 180), (480, 190), (360, 230), (440, 230)),
    circle_hollowness(),
    two_outlines(("Extras", "Hollowness"), "Polygon Hollowness",
                 [(200, 260), (340, 260), (340, 400), (200, 400)], [(230, 290), (300, 290), (300, 360)]),
    two_outlines(("Extras", "Nuclear/Cytoplasmic Ratio"), "Multipoint Connection",
                 [(380, 270), (560, 280), (540, 400), (390, 390)], [(420, 300), (500, 310), (470, 370)]),
]


def run(program, work):
    picture = j.make_picture(os.path.join(work, "slide.png"), SIZE, FILL, [(2, 406, 12, 418), (588, 2, 598, 12)])
    with j.Kestrix(program, work, [picture]) as k:
        k.choose_menu("View", "Measurement Sheet")
        per_um = m.calibrate(k, "Slide 20x", 96.0)
        m.choose_unit(k, "Micrometer (µm)")
        p = j.Picture(k, FILL, SIZE)
        rows = 0
        for n, case in enumerate(CASES, start=1):
            rows = m.draw(k, p, FILL_RGB, n, case, per_um, rows)

        # Save writes the picture in place; then neither Save nor Quick Save has anything
        # to write, and their buttons say so at once.
        written = os.path.getmtime(picture)
        j.click(*k.button("Save").centre())
        j.wait_for("the picture written again", lambda: os.path.getmtime(picture) != written)
        j.wait_for("Quick Save disabled after the save", lambda: not k.button("Quick Save").enabled())
        j.check(not k.button("Save").enabled(), "Save is still enabled after the save")
        shape = subprocess.run(["identify", "-format", "%m %w %h", picture], capture_output=True, text=True, check=True)
        j.check(shape.stdout == f"PNG {SIZE[0]} {SIZE[1]}", f"the saved picture reads as {shape.stdout!r}")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
