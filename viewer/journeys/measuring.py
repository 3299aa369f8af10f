"""What the measurement journeys share: calibrating a picture, choosing the unit, drawing
a shape with a tool as a user does (the shape checked on the screen before its last
click and after it) and checking its row in the measurement sheet against values
computed here, independently of the program, from the clicked points.

A case is (how, button, entry, actions, want, outline):
  how     "button" (the tool's own button), "arrow"/"face" (an entry of the button's
          drop-down, opened by its arrow or by its face) or "menu" (the entry of the
          Measurements menu's submenu `button`, a tuple for nested submenus; entry
          None: `button` is the menu's own entry);
  actions [("click", p), ("right", p), ("drag", [p, ...])] in picture pixels; the last
          one ends the shape;
  want    {column: value in picture pixels (areas in square pixels, angles in
          degrees)}, a tuple for a cell listing several values; None: the shape makes
          no row;
  outline picture points that must show marked while the shape is drawn and after;
  slack   (optional) {column: picture pixels the value may fall short by}.
"""

import math
import time

import journey as j

# Which unit each sheet value has: lengths scale once, areas twice, angles not.
SCALING = {"Length": 1, "Diameter": 1, "Width": 1, "Height": 1, "Distance": 1, "Center": 1, "Area": 2, "Angle": 0,
           "Eccentricity": 0}


def number(text):
    return float(text.replace(",", ""))


def numbers(text):
    """The values of a cell: "1.50", "1.50, 2.00" or a point "(1.50, 2.00)"."""
    return [float(v) for v in text.strip("()").split(", ")] if text else []


def point(text):
    x, y = text.strip("()").split(",")
    return float(x), float(y)


# ---- Geometry, computed here from the clicks.

def dist(a, b):
    return math.hypot(b[0] - a[0], b[1] - a[1])


def line_distance(p, a, b):
    """The distance of p from the line a-b."""
    return abs((b[0] - a[0]) * (a[1] - p[1]) - (a[0] - p[0]) * (b[1] - a[1])) / dist(a, b)


def foot(p, a, b):
    t = ((p[0] - a[0]) * (b[0] - a[0]) + (p[1] - a[1]) * (b[1] - a[1])) / dist(a, b) ** 2
    return (a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]))


def circumcircle(a, b, c):
    """Centre and radius of the circle through three points."""
    d = 2 * (a[0] * (b[1] - c[1]) + b[0] * (c[1] - a[1]) + c[0] * (a[1] - b[1]))
    ux = ((a[0] ** 2 + a[1] ** 2) * (b[1] - c[1]) + (b[0] ** 2 + b[1] ** 2) * (c[1] - a[1]) +
          (c[0] ** 2 + c[1] ** 2) * (a[1] - b[1])) / d
    uy = ((a[0] ** 2 + a[1] ** 2) * (c[0] - b[0]) + (b[0] ** 2 + b[1] ** 2) * (a[0] - c[0]) +
          (c[0] ** 2 + c[1] ** 2) * (b[0] - a[0])) / d
    return (ux, uy), dist((ux, uy), a)


def polyline_length(points):
    return sum(dist(a, b) for a, b in zip(points, points[1:]))


def shoelace(points):
    return abs(sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(points, points[1:] + points[:1]))) / 2


def screen_angle(a, b):
    """The direction of a-b in degrees, counter-clockwise (the picture's y points down)."""
    return -math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))


def polyline_outline(points):
    return [q for a, b in zip(points, points[1:]) for q in j.segment_points(a, b)]


def circle_outline(centre, radius, count=48):
    return j.circle_points(centre, radius, count)


def arc_outline(centre, radius, start, end, count=24):
    """Points of the arc from angle `start` to `end` (radians, picture orientation)."""
    return [(centre[0] + radius * math.cos(start + (end - start) * i / count),
             centre[1] + radius * math.sin(start + (end - start) * i / count)) for i in range(count + 1)]


def ellipse_outline(centre, a, b, count=48):
    return [(centre[0] + a * math.cos(2 * math.pi * i / count), centre[1] + b * math.sin(2 * math.pi * i / count))
            for i in range(count)]


# ---- The program.

def calibrate(k, name, length):
    """The Calibrate button: a name and the actual length (micrometres) of the
    calibration line; OK. Answers the picture pixels per micrometre."""
    j.click(*k.button("Calibrate").centre())
    dialog = k.dialog("Calibrate")
    pixels = j.wait_for("the calibration line's length", lambda: number(dialog.find("text", "Pixel").text() or "0"))
    fields = [n for n in dialog.find_all("text") if n.name == ""]
    name_field, length_field = sorted(fields, key=lambda n: n.extents()[1])[:2]
    j.click(*name_field.centre())
    j.type_text(name)
    j.click(*length_field.centre())
    j.type_text(f"{length:g}")
    j.check(dialog.find("combo box", "Micrometer (µm)") is not None, "the calibration's unit is not micrometres")
    per_metre = j.wait_for("the pixels per metre", lambda: number(dialog.find("text", "Pixel/Meter").text() or "0"))
    j.check(abs(per_metre - pixels / (length * 1e-6)) <= 1, f"pixels per metre {per_metre} for {pixels} px over {length} µm")
    j.click(*dialog.find("push button", "OK").centre())
    j.wait_for("the dialog to close", lambda: k.app.find(name="Calibrate", depth=1) is None)
    j.wait_for("the new calibration in the toolbar", lambda: k.toolbar().find("combo box", name, depth=1))
    return pixels / length


def choose_unit(k, name):
    """The toolbar's unit box (the one listing "Pixel") set to `name`."""
    j.choose_list_entry(lambda: j.list_offering(k.toolbar(), "Pixel", depth=1), lambda shown: shown == name,
                        f"the unit {name}")


def choose_tool(k, how, button, entry):
    if how == "menu":
        # `button`: the Measurements menu's entry or the path of submenus to `entry`.
        path = button if isinstance(button, tuple) else (button,)
        k.choose_menu("Measurements", *path, *([entry] if entry else []))
    elif entry is None:
        j.click(*k.button(button).centre())
        j.wait_for(f"the tool \"{button}\" checked", k.button(button).checked)
    else:
        # A group button's face opens its menu as its arrow does.
        k.choose_drop_down(button, entry, by_arrow=how != "face")


def act(p, action, last=False, reached=None):
    kind, where = action
    if kind == "click":
        j.click(*p.screen(*where))
    elif kind == "right":
        j.click(*p.screen(*where), button=3)
    elif kind == "drag":
        traced_drag([p.screen(*q) for q in where], reached)
    else:
        raise ValueError(kind)


def traced_drag(points, reached=None):
    """A drag that rests at each corner, as a hand tracing a shape does: the moves before
    a corner are not merged past it while the program is busy. `reached(x, y)`: whether
    the trace shows at a screen point; the hand rests until it does (else a moment)."""
    # The hand also rests one step short of the end: a tool that takes back the last
    # point traced (a right click ending a freehand outline) then leaves exactly that
    # step, where moves merged by a busy program could leave more.
    (xa, ya), (xb, yb) = points[-2], points[-1]
    hand_step = 8
    length = math.hypot(xb - xa, yb - ya)
    if length > 2 * hand_step:
        points = points[:-1] + [(xb - (xb - xa) * hand_step / length, yb - (yb - ya) * hand_step / length), points[-1]]
    j.xdotool("mousemove", *map(int, points[0]))
    j.xdotool("mousedown", 1)
    for (xa, ya), (xb, yb) in zip(points, points[1:]):
        leg = math.hypot(xb - xa, yb - ya)
        steps = 1 if leg <= hand_step + 0.5 else max(2, int(leg // hand_step))
        for i in range(1, steps + 1):
            j.xdotool("mousemove", int(round(xa + (xb - xa) * i / steps)), int(round(ya + (yb - ya) * i / steps)))
        time.sleep(0.2)
        if reached is not None:
            # Just short of the corner, where the trace lies whatever the marks drawn on it.
            at = (xb - (xb - xa) * 4 / math.hypot(xb - xa, yb - ya), yb - (yb - ya) * 4 / math.hypot(xb - xa, yb - ya))
            j.wait_for("the trace up to the corner", lambda: reached(*at), timeout=15, every=0.2)
    j.xdotool("mouseup", 1)


def pointer_of(action):
    kind, where = action
    return where if kind != "drag" else where[-1]


def check_row(what, row, want, per_um, tolerance=0.011, slack=None):
    """The row's cells against `want` (picture pixels), in micrometres; a column of
    `slack` may fall short by up to that many pixels."""
    slack = slack or {}
    for column, pixels_value in want.items():
        j.check(column in row, f"{what}: no column {column} in the sheet ({list(row)})")
        expected = pixels_value if isinstance(pixels_value, tuple) else (pixels_value,)
        expected = [v / per_um ** SCALING[column] for v in expected]
        shown = numbers(row[column])
        short = slack.get(column, 0) / per_um ** SCALING[column]
        j.check(len(shown) == len(expected) and all(
            e - short - tolerance - 1e-4 * abs(e) <= s <= e + tolerance + 1e-4 * abs(e) for s, e in zip(shown, expected)),
            f"{what}: the sheet shows {column} \"{row[column]}\", computed {', '.join(f'{e:.3f}' for e in expected)} "
            f"(row {row})")


def draw(k, p, fill_rgb, n, case, per_um, rows_before):
    """Draws one case; answers the number of rows the sheet has after it."""
    how, button, entry, actions, want, outline = case[:6]
    slack = case[6] if len(case) > 6 else None
    what = " ".join(button if isinstance(button, tuple) else (button,)) + (f" {entry}" if entry else "")
    choose_tool(k, how, button, entry)
    def reached(x, y):
        return p.pixels(k, f"tracing_{n}").marked(x, y, fill_rgb, radius=2)
    for action in actions[:-1]:
        act(p, action, reached=reached)
    # Before the last action the whole shape shows under the pointer.
    final = actions[-1]
    if final[0] != "drag":
        j.xdotool("mousemove", *p.screen(*pointer_of(final)))
    screen = [p.screen(x, y) for x, y in outline]
    # A shape of one click has nothing to show before it.
    if final[0] != "drag" and len(actions) > 1:
        j.wait_for(f"{what} showing while it is drawn",
                   lambda: p.pixels(k, f"drawing_{n}").share_marked(screen, fill_rgb) >= 0.9)
    act(p, final)
    if want is None:
        rows = rows_before
    else:
        rows = rows_before + 1
        check_row(what, k.sheet_rows(rows)[-1], want, per_um, slack=slack)
    j.wait_for(f"{what} showing after its last click",
               lambda: p.pixels(k, f"drawn_{n}").share_marked(screen, fill_rgb) >= 0.9)
    return rows


def file_dialog_save(k, title_part, path):
    """A file dialog that has opened: the full path typed into its name field, Enter."""
    dialog = j.wait_for("a file dialog", lambda: next(
        (w for w in k.app.children() if w.role in ("dialog", "frame") and w.name != "Kestrix" and
         (title_part is None or title_part in w.name)), None))
    field = j.wait_for("the dialog's file name field", lambda: next(
        (t for t in dialog.find_all("text") if t.shown()), None))
    j.click(*field.centre())
    j.key("ctrl+a")
    j.type_text(path)
    j.key("Return")
    j.wait_for("the file dialog to close", lambda: dialog.ref not in [w.ref for w in k.app.children()])
