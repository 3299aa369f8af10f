#!/usr/bin/env python3
"""A user measures with the toolbar's line tools: the three-point line, every entry of
the Parallel and Vertical drop-downs (the any-point forms ended by a right click), the
arrow and a text box. Each shape must show on the picture before its last click and
stay after it; its row in the sheet (calibrated, in micrometres) must give the lengths,
distances and angles computed here from the clicks. The arrow, the text and a scale
bar make no row; the text box shows what was typed into it. Escape ends a line being
drawn; the toolbar's overflow opens and its Preferences button works; the Process
menu starts the image stacking of a video; the Edit menu selects, copies and pastes;
Setup's Reset Window Layout asks before it resets.

    line_tools_journey.py <kestrix> <work dir>
"""

import os

import journey as j
import measuring as m

FILL = "rgb(23,140,97)"
FILL_RGB = (23, 140, 97)
SIZE = (600, 360)


def seg(*points):
    return m.polyline_outline(list(points))


def line3p():
    a, b, c = (30, 30), (190, 30), (110, 70)
    return ("button", "Line (3 Points)", None, [("click", a), ("click", b), ("click", c)],
            {"Length": m.dist(a, b), "Angle": m.screen_angle(a, b) % 180}, seg((30, 70), (190, 70)))


def parallel3():
    a, b, c = (230, 30), (380, 30), (280, 70)
    return ("arrow", "Parallel", "3 Points", [("click", a), ("click", b), ("click", c)],
            {"Distance": m.line_distance(c, a, b)}, seg(a, b))


def parallel4():
    a, b, c, d = (230, 110), (380, 110), (240, 150), (360, 150)
    return ("face", "Parallel", "4 Points", [("click", q) for q in (a, b, c, d)],
            {"Length": (m.dist(a, b), m.dist(c, d)), "Distance": m.line_distance(c, a, b)}, seg(a, b) + seg(c, d))


def parallel8():
    pts = [(420, 20), (580, 20), (420, 40), (580, 40), (420, 100), (580, 100), (420, 120), (580, 120)]
    # The distance of the two pairs' centre lines.
    centre1 = (pts[0][1] + pts[2][1]) / 2
    centre2 = (pts[4][1] + pts[6][1]) / 2
    return ("arrow", "Parallel", "8 Points", [("click", q) for q in pts], {"Distance": abs(centre2 - centre1)},
            sum((seg(pts[i], pts[i + 1]) for i in range(0, 8, 2)), []))


def parallel_any():
    a, b = (30, 110), (190, 110)
    measured = [(60, 150), (100, 170), (150, 190)]
    # The sheet gives the last measured point's distance from the base line.
    return ("arrow", "Parallel", "Arbitrary",
            [("click", a), ("click", b)] + [("click", q) for q in measured] + [("right", measured[-1])],
            {"Distance": m.line_distance(measured[-1], a, b)}, seg(a, b))


def vertical4():
    a, b, c, d = (30, 220), (190, 220), (100, 240), (100, 300)
    return ("arrow", "Vertical", "4 Points", [("click", q) for q in (a, b, c, d)],
            {"Length": (m.dist(a, b), m.dist(c, d)), "Angle": (m.screen_angle(a, b) % 180, m.screen_angle(d, c) % 180)},
            seg(a, b) + seg(c, d))


def vertical3():
    a, b, c = (230, 220), (380, 220), (300, 290)
    return ("arrow", "Vertical", "3 Points", [("click", a), ("click", b), ("click", c)],
            {"Length": m.line_distance(c, a, b)}, seg(a, b) + seg(c, m.foot(c, a, b)))


def vertical_any():
    a, b = (420, 160), (580, 160)
    measured = [(450, 200), (500, 240), (550, 270)]
    # The sum of the measured points' distances from the base line.
    return ("arrow", "Vertical", "Arbitrary",
            [("click", a), ("click", b)] + [("click", q) for q in measured] + [("right", measured[-1])],
            {"Distance": sum(m.line_distance(q, a, b) for q in measured)}, seg(a, b))


def arrow():
    a, b = (230, 320), (380, 345)
    return ("button", "Arrow", None, [("click", a), ("click", b)], None, seg(a, b))


def longest_new_run(before, after):
    """The longest horizontal run of pixels that changed between two pictures."""
    longest = 0
    for y in range(after.height):
        run = 0
        for x in range(after.width):
            changed = max(abs(u - v) for u, v in zip(before.at(x, y), after.at(x, y))) > 48
            run = run + 1 if changed else 0
            longest = max(longest, run)
    return longest


def menu_line(entry, a, b, along):
    """A line from the Measurements menu held horizontal or vertical: the second click
    counts along its direction only."""
    end = (b[0], a[1]) if along == "x" else (a[0], b[1])
    return ("menu", "Line", entry, [("click", a), ("click", b)],
            {"Length": m.dist(a, end), "Angle": m.screen_angle(a, end) % 180}, seg(a, end))


CASES_FROM_THE_MENU = [menu_line("Horizontal", (240, 300), (370, 290), "x"),
                       menu_line("Vertical", (405, 200), (398, 290), "y")]

CASES = [line3p(), parallel3(), parallel4(), parallel8(), parallel_any(), vertical4(), vertical3(), vertical_any(),
         arrow()]


def run(program, work):
    picture = j.make_picture(os.path.join(work, "plate.png"), SIZE, FILL, [(2, 340, 12, 352), (588, 2, 598, 12)])
    with j.Kestrix(program, work, [picture]) as k:
        k.choose_menu("View", "Measurement Sheet")
        per_um = m.calibrate(k, "Plate 10x", 128.0)
        m.choose_unit(k, "Micrometer (µm)")
        p = j.Picture(k, FILL, SIZE)
        rows = 0
        for n, case in enumerate(CASES, start=1):
            rows = m.draw(k, p, FILL_RGB, n, case, per_um, rows)
        # The lines held horizontal and vertical have no button: the Measurements menu
        # holds every tool.
        for n, case in enumerate(CASES_FROM_THE_MENU, start=len(CASES) + 1):
            rows = m.draw(k, p, FILL_RGB, n, case, per_um, rows)

        # A text box: two corners, then the text typed into its dialog; it shows in the
        # box and makes no row.
        j.click(*k.button("Text").centre())
        box = ((420, 300), (585, 350))
        empty = p.pixels(k, "before_text")
        inside = [(x, y) for x in range(box[0][0] + 4, box[1][0] - 4, 3) for y in range(box[0][1] + 4, box[1][1] - 4, 3)]
        j.check(empty.share_marked([p.screen(*q) for q in inside], FILL_RGB) == 0, "the text's box is not empty before")
        j.click(*p.screen(*box[0]))
        j.click(*p.screen(*box[1]))
        dialog = j.wait_for("the text dialog", lambda: next(
            (w for w in k.app.children() if w.role == "dialog"), None))
        j.wait_for("the text field", lambda: dialog.find("text"))
        j.type_text("Plate A")
        j.click(*j.wait_for("the dialog's OK", lambda: dialog.find("push button", "OK")).centre())
        j.wait_for("the text dialog to close", lambda: not any(w.role == "dialog" for w in k.app.children()))
        j.wait_for("the text showing in its box",
                   lambda: p.pixels(k, "text").share_marked([p.screen(*q) for q in inside], FILL_RGB) > 0.02)
        j.check(len(k.sheet_rows(rows)) == rows, "the text made a row in the sheet")

        # A scale bar of 20 µm, put where the window's middle is: the longest new
        # horizontal run of pixels there is the bar, 20 µm long by the calibration.
        before = p.pixels(k, "before_scale_bar", margin=0)
        j.click(*k.button("Scale Bar").centre())
        dialog = k.dialog("Scale Bar")
        j.click(*j.wait_for("the scale bar's length field", lambda: dialog.find("text")).centre())
        j.type_text("20")
        j.click(*j.wait_for("the dialog's OK enabled", lambda: (lambda b: b if b is not None and b.enabled() else None)(
            dialog.find("push button", "OK"))).centre())
        want = 20 * per_um
        j.wait_for(f"a scale bar of {want:.0f} px", lambda: abs(longest_new_run(before, p.pixels(k, "scale_bar", margin=0))
                                                                - want) <= 3)
        j.check(len(k.sheet_rows(rows)) == rows, "the scale bar made a row in the sheet")

        # Escape ends a line being drawn: it never joins the sheet, and the window keeps
        # its menu bar (Escape toggled full-screen mode once).
        j.click(*k.button("Line").centre())
        j.click(*p.screen(230, 300))
        k.sheet_rows(rows + 1)  # the line joins the sheet at its first click
        j.xdotool("mousemove", *p.screen(380, 300))
        j.key("Escape")
        k.sheet_rows(rows)
        j.check(k.window.find("menu bar", depth=1) is not None, "Escape took the menu bar away")

        # The toolbar's overflow "››" holds what does not fit beside the tools; it opens
        # and its buttons work: Preferences opens its dialog.
        bar = k.toolbar()
        j.check(not any(c.name == "Preferences" and c.shown() for c in bar.children()),
                "Preferences fits on the toolbar: the overflow is not tried")
        x, y, w, h = bar.extents()
        j.click(x + w - 6, y + h // 2)
        j.click(*k.button("Preferences").centre())
        preferences = j.wait_for("the Preferences dialog", lambda: next(
            (w for w in k.app.children() if w.role == "dialog"), None))
        j.key("Escape")
        j.wait_for("the Preferences dialog to close", lambda: preferences.ref not in [w.ref for w in k.app.children()])

        # The Edit menu: everything selected, copied and pasted: every measurement twice.
        k.choose_menu("Edit", "Select All")
        k.choose_menu("Edit", "Copy")
        k.choose_menu("Edit", "Paste")
        pasted = k.sheet_rows(2 * rows)
        j.check([r["Length"] for r in pasted[rows:]] == [r["Length"] for r in pasted[:rows]],
                "the pasted measurements differ from the copied ones")

        # Reset Window Layout, from the Setup menu, asks first; No leaves it.
        k.choose_menu("Setup", "Reset Window Layout")
        question = j.wait_for("the reset question", lambda: next(
            (w for w in k.app.children() if w.role == "alert message" and w.find("push button", "No")), None))
        j.click(*question.find("push button", "No").centre())
        j.wait_for("the question to close", lambda: question.ref not in [w.ref for w in k.app.children()])

        # Image stacking of a video starts from the Process menu: it asks for the video.
        k.choose_menu("Process", "Image Stacking...")
        asking = j.wait_for("the dialog asking for the video", lambda: next(
            (w for w in k.app.children() if w.role == "dialog"), None))
        j.key("Escape")
        j.wait_for("the video dialog to close", lambda: asking.ref not in [w.ref for w in k.app.children()])
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
