#!/usr/bin/env python3
"""A user measures a picture: opens it, calibrates it (10 px of the calibration line
named as a length in micrometres), shows the measurement sheet in micrometres, and
draws with the line, circle, rectangle and angle tools, from toolbar buttons and from
the entries of the toolbar's drop-down menus (one menu opened by its button, the
others by their arrows). Each shape must show whole on the picture before its last
click, stay after it, and its row in the sheet must give the length, diameter, area or
angle computed here from the clicked points and the calibration. Then the user takes
the selection tool and drags the line away; undoes the move from the Undo/Redo pane
(its Undo behind the pane toolbar's overflow) and redoes it; drags the line's end
handle (the sheet and the property pane, read as a screen reader reads it, give the
new length); inverts the picture and jumps between the steps: the last edit on the
picture before the command, the opening without measurements, and the last step.

    measurement_tools_journey.py <kestrix> <work dir>
"""

import math
import os

import journey as j
import measuring as m

FILL = "rgb(23,140,97)"
FILL_RGB = (23, 140, 97)
INVERTED = "rgb(232,115,158)"
SIZE = (600, 360)
LENGTH_UM = 128.0  # what the user types as the calibration line's actual length


def line_case(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    # The picture's y axis points down; the sheet's angle is counter-clockwise, in [0, 180).
    return {"Length": math.hypot(dx, dy), "Angle": (-math.degrees(math.atan2(dy, dx))) % 180}, j.segment_points(a, b)


def circle_case(centre, radius):
    return ({"Diameter": 2 * radius, "Area": math.pi * radius * radius, "Length": 2 * math.pi * radius},
            j.circle_points(centre, radius))


def rectangle_case(a, b):
    w, h = abs(b[0] - a[0]), abs(b[1] - a[1])
    corners = [a, (b[0], a[1]), b, (a[0], b[1]), a]
    outline = [p for u, v in zip(corners, corners[1:]) for p in j.segment_points(u, v)]
    return {"Width": w, "Height": h, "Area": w * h, "Length": 2 * (w + h)}, outline


def angle_between(u, v):
    return math.degrees(math.acos((u[0] * v[0] + u[1] * v[1]) / (math.hypot(*u) * math.hypot(*v))))


def angle3_case(p, vertex, q):
    u, v = (p[0] - vertex[0], p[1] - vertex[1]), (q[0] - vertex[0], q[1] - vertex[1])
    return {"Angle": angle_between(u, v)}, j.segment_points(p, vertex) + j.segment_points(vertex, q)


def angle4_case(a, b, c, d):
    u, v = (b[0] - a[0], b[1] - a[1]), (d[0] - c[0], d[1] - c[1])
    angle = angle_between(u, v)
    return {"Angle": min(angle, 180 - angle)}, j.segment_points(a, b) + j.segment_points(c, d)


# How each shape is chosen, where it is clicked (picture pixels), and what it must show
# and measure (in picture pixels; areas in square pixels).
CASES = [
    ("button", "Line", None, [(40, 40), (200, 110)], line_case((40, 40), (200, 110))),
    ("arrow", "Circle", "Center+Radius", [(300, 80), (345, 80)], circle_case((300, 80), 45)),
    ("arrow", "Circle", "2 Points", [(400, 60), (470, 60)], circle_case((435, 60), 35)),
    ("arrow", "Circle", "3 Points", [(520, 80), (560, 120), (520, 160)], circle_case((520, 120), 40)),
    ("arrow", "Rectangle", "2 Points", [(40, 200), (160, 280)], rectangle_case((40, 200), (160, 280))),
    ("button", "Angle", "3 Points", [(220, 320), (280, 220), (340, 320)], angle3_case((220, 320), (280, 220), (340, 320))),
    ("arrow", "Angle", "4 Points", [(400, 220), (560, 220), (400, 260), (560, 340)],
     angle4_case((400, 220), (560, 220), (400, 260), (560, 340))),
]

def run(program, work):
    picture = j.make_picture(os.path.join(work, "plate.png"), SIZE, FILL, [(10, 330, 30, 350), (570, 10, 590, 30)])
    with j.Kestrix(program, work, [picture]) as k:
        k.choose_menu("View", "Measurement Sheet")
        per_um = m.calibrate(k, "Plate 10x", LENGTH_UM)
        m.choose_unit(k, "Micrometer (µm)")
        p = j.Picture(k, FILL, SIZE)
        for n, (how, button, entry, clicks, (want, outline)) in enumerate(CASES, start=1):
            what = f"{button} {entry or ''}".strip()
            m.choose_tool(k, how, button, entry)
            for q in clicks[:-1]:
                j.click(*p.screen(*q))
            # Before the last click the whole shape shows under the pointer.
            j.xdotool("mousemove", *p.screen(*clicks[-1]))
            screen = [p.screen(x, y) for x, y in outline]
            j.wait_for(f"{what} showing while it is drawn",
                       lambda: p.pixels(k, f"drawing_{n}").share_marked(screen, FILL_RGB) >= 0.9)
            j.click(*p.screen(*clicks[-1]))
            row = k.sheet_rows(n)[-1]
            m.check_row(what, row, want, per_um)
            j.check(p.pixels(k, f"drawn_{n}").share_marked(screen, FILL_RGB) >= 0.9, f"{what} is gone after its last click")

        # The line, selected and dragged by its middle 40 px right and 30 px down.
        before = m.point(k.sheet_rows(len(CASES))[0]["Center"])
        j.click(*k.button("Select").centre())
        j.wait_for("the selection tool checked", k.button("Select").checked)
        a, b = CASES[0][3]
        middle = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        j.drag([p.screen(*middle), p.screen(middle[0] + 40, middle[1] + 30)])
        moved = (before[0] + 40 / per_um, before[1] + 30 / per_um)

        def centre_is(want_point):
            def probe():
                rows = k.sheet_rows(len(CASES))
                c = m.point(rows[0]["Center"])
                return rows if math.dist(c, want_point) <= 0.02 else None
            return probe

        rows = j.wait_for(f"the line's centre at {moved}", centre_is(moved))
        j.check(abs(m.number(rows[0]["Length"]) - CASES[0][4][0]["Length"] / per_um) <= 0.011, "the move changed the length")
        shifted = [p.screen(x + 40, y + 30) for x, y in CASES[0][4][1]]
        j.wait_for("the line showing where it was dragged",
                   lambda: p.pixels(k, "moved").share_marked(shifted, FILL_RGB) >= 0.9)
        # Every window still takes clicks after the drag: the menu opens and closes.
        view = k.choose_menu("View")
        k.menu_entry("Measurement Sheet", view)
        j.key("Escape")


        # Every measurement edit is a step of the Undo/Redo pane: the seven shapes and
        # the move. The pane is narrow: its Undo waits behind the toolbar's "››".
        j.click(*j.wait_for("the Undo/Redo pane's tab", lambda: next(
            (t for t in k.window.find_all("page tab", depth=3) if t.name == "Undo/Redo"), None)).centre())
        pane = k.window.find("frame", "Undo/Redo", depth=1)
        steps = lambda: [c.name for c in pane.find("tree").children() if c.role == "tree item"][2::3]
        j.wait_for("a step per measurement edit", lambda: steps() == ["Open"] + ["Measurement"] * (len(CASES) + 1))
        bar = pane.find("tool bar")
        overflow = j.wait_for("the pane's toolbar overflow", lambda: next(
            (c for c in bar.children() if c.role == "button menu" and c.shown()), None))
        # The overflow's menu holds the one button that did not fit (its entries are not
        # on the accessibility bus): the keyboard takes its first entry.
        j.click(*overflow.centre())
        j.key("Down")
        j.key("Return")
        rows = j.wait_for(f"the line's centre back at {before}", centre_is(before))
        j.wait_for("the line showing where it was", lambda: p.pixels(k, "move_undone").share_marked(
            [p.screen(x, y) for x, y in CASES[0][4][1]], FILL_RGB) >= 0.9)
        j.click(*j.wait_for("Redo enabled", lambda: (lambda b: b if b is not None and b.enabled() else None)(
            pane.find("push button", "Redo"))).centre())
        j.wait_for(f"the line's centre again at {moved}", centre_is(moved))

        # The line edited by its end handle: 40 px further down. The sheet gives the
        # new length, and so does the property pane, whose values are read as a screen
        # reader reads them.
        a2, b2 = (a[0] + 40, a[1] + 30), (b[0] + 40, b[1] + 30)
        b3 = (b2[0], b2[1] + 40)
        # The redo brought back the measurements, not the selection: a click selects
        # the line, which shows its handles.
        j.click(*p.screen((a2[0] + b2[0]) / 2, (a2[1] + b2[1]) / 2))
        j.wait_for("the line's handle showing", lambda: p.pixels(k, "selected").marked(*p.screen(b2[0] + 3, b2[1] + 3), FILL_RGB, radius=1))
        j.drag([p.screen(*b2), p.screen(*b3)])
        length = m.dist(a2, b3) / per_um
        rows = j.wait_for(f"the edited line's length {length:.2f}", lambda: (lambda r: r if abs(
            m.number(r[0]["Length"]) - length) <= 0.011 else None)(k.sheet_rows(len(CASES))))
        j.click(*j.wait_for("the property pane's tab", lambda: next(
            (t for t in k.window.find_all("page tab", depth=3) if t.name == "Measurement"), None)).centre())
        properties = k.window.find("frame", "Measurement", depth=1)

        def property_numbers(caption):
            """The numbers the rows captioned `caption` give (caption, value, caption...)."""
            cells = [c.name for c in properties.find("tree").children() if c.role != "column header"]
            found = []
            for name, value in zip(cells[::2], cells[1::2]):
                try:
                    found.append(m.number(value)) if name == caption else None
                except ValueError:
                    pass  # the label's content, also captioned by a value's name
            return found
        j.wait_for("the property pane's length as the sheet's",
                   lambda: any(abs(v - length) <= 0.011 for v in property_numbers("Length")))
        j.click(*j.wait_for("the Undo/Redo pane's tab", lambda: next(
            (t for t in k.window.find_all("page tab", depth=3) if t.name == "Undo/Redo"), None)).centre())
        j.wait_for("a step for the edit", lambda: steps() == ["Open"] + ["Measurement"] * (len(CASES) + 2))
        edited = (moved[0], moved[1] + 20 / per_um)  # the end moved 40 px: the centre half that

        # A picture command after the edits; going back to the last edit brings the
        # picture back with every measurement, going back to the opening takes them all
        # away, and the last step brings both back.
        k.choose_menu("Image", "Invert")
        j.Picture(k, INVERTED, SIZE, "inverted")
        j.wait_for("the Invert step", lambda: steps()[-1] == "Invert")
        step_rows = lambda: [c for c in pane.find("tree").children() if c.role == "tree item"][1::3]
        j.double_click(*step_rows()[-2].centre())
        j.Picture(k, FILL, SIZE, "before_invert")
        j.wait_for("the edited line with the picture before the command", centre_is(edited))
        j.double_click(*step_rows()[0].centre())
        j.Picture(k, FILL, SIZE, "opened")
        k.sheet_rows(0)
        j.double_click(*step_rows()[-1].centre())
        j.Picture(k, INVERTED, SIZE, "redone")
        j.wait_for("every measurement back, the line as it was edited", centre_is(edited))
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
