#!/usr/bin/env python3
"""A user processes pictures. On a picture with dark squares: Process > Filter... runs a
7 x 7 low pass (the squares' edges soften on the screen), and going back to the
opening step in the Undo/Redo pane brings the picture back pixel for pixel. On a
picture of three bands (grey 60, a colour, grey 210): the histogram window counts the
pixels of the levels dragged over; a line drawn across the bands gives a profile
whose values, exported as text, are the bands' values along the line, and whose graph
saved as PNG is read back with ImageMagick; the 3D surface window draws the picture
and redraws it turned when its slider moves.

    processing_journey.py <kestrix> <work dir>
"""

import os
import subprocess

import journey as j

SQUARES_SIZE = (300, 200)
SQUARES_FILL = "rgb(200,120,60)"
SQUARES_RGB = (200, 120, 60)
SQUARES = [(40, 40, 99, 99), (180, 60, 259, 149)]

BANDS_SIZE = (240, 120)
BAND = 80                   # each band's width
DARK, BRIGHT = 60, 210      # the grey bands' levels
BAND_FILL = "rgb(90,170,230)"  # the middle band: a colour nothing else on the screen has



def choose_tab(k, name):
    j.click(*j.wait_for(f"the tab {name}", lambda: next(
        (t for t in k.window.find_all("page tab", depth=8) if t.name.rstrip("*") == name), None)).centre())


def closed(k, window):
    """The window is gone or hidden (its object may go with it)."""
    try:
        return not window.shown()
    except j.dbus.DBusException:
        return True


def labelled_field(window, caption):
    """The edit field on the line of the label `caption`."""
    label = window.find("label", caption)
    if label is None:
        return None
    lx, ly, lw, lh = label.extents()
    return next((t for t in window.find_all("text") if abs(t.centre()[1] - (ly + lh // 2)) <= 6 and t.extents()[0] > lx), None)


def undo_steps(k):
    pane = j.wait_for("the Undo/Redo pane", lambda: k.window.find("frame", "Undo/Redo", depth=1))
    tree = j.wait_for("the step list", lambda: pane.find("tree"))
    rows = [c for c in tree.children() if c.role == "tree item"]
    return rows[1::3], [r.name for r in rows[2::3]]


def filter_and_undo(k):
    p = j.Picture(k, SQUARES_FILL, SQUARES_SIZE, "squares")
    before = p.pixels(k, "before_filter", margin=0)
    # Just outside each square's left edge, and the squares' corners: a low pass
    # darkens the first and lightens the second.
    outside = [(x0 - 2, (y0 + y1) // 2) for x0, y0, x1, y1 in SQUARES]
    corners = [(x0, y0) for x0, y0, x1, y1 in SQUARES]
    for x, y in outside:
        j.check(before.at(x, y) == SQUARES_RGB, f"the picture at ({x}, {y}) before the filter: {before.at(x, y)}")

    k.choose_menu("Process", "Filter...")
    sheet = k.dialog("Filters")
    j.click(*j.wait_for("the Enhancement page", lambda: sheet.find("page tab", "Enhancement")).centre())
    j.click(*j.wait_for("Low Pass", lambda: sheet.find("radio button", "Low Pass")).centre())
    j.click(*j.wait_for("7 x 7", lambda: sheet.find("radio button", "7 x 7")).centre())
    j.wait_for("7 x 7 chosen", lambda: sheet.find("radio button", "7 x 7").checked())
    # At full strength the filtered value replaces the pixel (1 keeps nine tenths of it).
    strength = j.wait_for("the Strength field", lambda: labelled_field(sheet, "Strength:"))
    j.click(*strength.centre())
    j.key("ctrl+a")
    j.type_text("10")
    j.wait_for("the strength 10", lambda: strength.text() == "10")
    j.click(*sheet.find("push button", "OK").centre())
    j.wait_for("the filter sheet closed", lambda: k.app.find(name="Filters", depth=1) is None)

    def softened():
        shot = p.pixels(k, "filtered", margin=0)
        dark = all(sum(shot.at(x, y)) < sum(SQUARES_RGB) - 60 for x, y in outside)
        light = all(sum(shot.at(x, y)) > 60 for x, y in corners)
        return shot if dark and light else None
    filtered = j.wait_for("the squares' edges softened", softened)
    changed = sum(1 for y in range(filtered.height) for x in range(filtered.width) if filtered.at(x, y) != before.at(x, y))
    # Only the band of 3 pixels on either side of each edge changes.
    edges = sum(2 * ((x1 - x0 + 1) + (y1 - y0 + 1)) for x0, y0, x1, y1 in SQUARES)
    j.check(3 * edges <= changed <= 7 * edges, f"{changed} pixels changed by the filter, for {edges} edge pixels")

    choose_tab(k, "Undo/Redo")
    j.wait_for("a step for the filter after the opening", lambda: len(undo_steps(k)[1]) == 2)
    rows, names = undo_steps(k)
    j.check(names[0] == "Open" and names[1] not in ("", "Open"), f"the Undo/Redo pane's steps: {names}")
    j.double_click(*rows[0].centre())

    def restored():
        shot = p.pixels(k, "undone", margin=0)
        return shot.data == before.data
    j.wait_for("the picture as it was opened, pixel for pixel", restored)


def bands_picture(path):
    w, h = BANDS_SIZE
    subprocess.run(["convert", "-size", f"{w}x{h}", f"xc:rgb({BRIGHT},{BRIGHT},{BRIGHT})",
                    "-fill", f"rgb({DARK},{DARK},{DARK})", "-draw", f"rectangle 0,0 {BAND - 1},{h - 1}",
                    "-fill", BAND_FILL, "-draw", f"rectangle {BAND},0 {2 * BAND - 1},{h - 1}", "PNG24:" + path], check=True)


def bands_origin(k, label):
    """The screen point of the bands picture's pixel (0, 0): its colour band shows
    at 100 % one band from the left edge."""
    def found():
        box = j.colour_box(k.screenshot(label), BAND_FILL)
        return box if box and (box[2], box[3]) == (BAND, BANDS_SIZE[1]) else None
    box = j.wait_for("the bands picture on the screen", found)
    return (box[0] - BAND, box[1])


def labels_after(window, caption):
    """The text of the label that follows the label `caption` (a value beside its caption)."""
    labels = window.find_all("label", depth=6)
    for a, b in zip(labels, labels[1:]):
        if a.name == caption:
            return b.name
    return None


def histogram(k):
    w, h = BANDS_SIZE
    k.choose_menu("Process", "Histogram...")
    window = k.dialog("Histogram")
    j.wait_for("the picture's pixel count", lambda: labels_after(window, "Pixels:") == str(w * h))
    graph = j.wait_for("the histogram graph", lambda: next(
        (f for f in window.find_all("filler", depth=6) if f.extents()[3] > 50), None))
    gx, gy, gw, gh = graph.extents()
    # A drag from level 0 over the left half: the levels 0 to about 127 hold the dark
    # band only (the colour band's brightness is about 150).
    j.xdotool("mousemove", gx + 2, gy + gh // 2)
    j.xdotool("mousedown", 1)
    for x in range(gx + 2, gx + gw // 2, 10):
        j.xdotool("mousemove", x, gy + gh // 2)
    j.xdotool("mousemove", gx + gw // 2, gy + gh // 2)
    try:
        level = j.wait_for("the levels dragged over", lambda: (lambda t: t if t and "..." in t else None)(
            labels_after(window, "Level:")))
        low, high = (int(v) for v in level.split("..."))
        j.check(low < DARK < high < 140, f"the levels {level} after a drag over the left half")
        count = j.wait_for("the count of those levels", lambda: labels_after(window, "Count:"))
        j.check(count == str(BAND * h), f"{count} pixels counted at the levels {level}, the dark band has {BAND * h}")
        k.screenshot("histogram_drag")
    finally:
        j.xdotool("mouseup", 1)
    j.key("Escape")
    j.wait_for("the histogram window closed", lambda: closed(k, window))


def profile(k, work):
    w, h = BANDS_SIZE
    ox, oy = bands_origin(k, "bands")
    y = h // 2
    start, end = (10, y), (w - 11, y)
    j.click(*k.button("Line").centre())
    j.wait_for("the line tool chosen", k.button("Line").checked)
    j.click(ox + start[0], oy + start[1])
    j.click(ox + end[0], oy + end[1])
    k.choose_menu("Process", "Profile...")
    window = k.dialog("Profile")
    text = j.wait_for("the profile's Text button enabled", lambda: (lambda b: b if b is not None and b.enabled() else None)(
        window.find("push button", "Text")))
    k.screenshot("profile")

    # Its values as text: a colour profile asks which channels; all four are kept.
    j.click(*text.centre())
    channels = j.wait_for("the channel choice", lambda: next(
        (d for d in k.app.children() if d.role == "dialog" and d.find("check box") is not None
         and d.name not in ("Profile",)), None))
    j.click(*j.wait_for("its OK", lambda: channels.find("push button", "OK")).centre())
    text_path = os.path.join(work, "profile.txt")
    j.save_in_dialog(k, text_path)
    with open(text_path, newline="") as f:
        content = f.read()
    lines = content.split("\r\n")
    j.check(lines[-1] == "", "the profile text does not end with a line break")
    samples = [tuple(int(v) for v in line.split("\t")) for line in lines[:-1]]
    length = end[0] - start[0]
    j.check(length - 2 <= len(samples) <= length + 2, f"{len(samples)} samples along a line of {length} pixels")
    j.check(all(len(s) == 4 for s in samples), f"not four channels per sample: {samples[:3]}")
    # Bands along the line: dark up to x = 79, the colour up to 159, then bright.
    dark_end, colour_end = BAND - start[0], 2 * BAND - start[0]
    red, green, blue = (int(v) for v in BAND_FILL[4:-1].split(","))
    for i, s in enumerate(samples):
        if i < dark_end - 1:
            want = (DARK, DARK, DARK)
        elif dark_end + 1 <= i < colour_end - 1:
            want = (red, green, blue)
        elif i >= colour_end + 1:
            want = (BRIGHT, BRIGHT, BRIGHT)
        else:
            continue  # at a band's edge the line's sample may fall either side
        j.check(s[:3] == want, f"sample {i}: {s}, the picture there is {want}")
        j.check(min(want) <= s[3] <= max(want), f"sample {i}: brightness {s[3]} outside {want}")

    # The graph as a picture.
    png_path = os.path.join(work, "profile.png")
    j.click(*window.find("push button", "Save").centre())
    j.save_in_dialog(k, png_path)
    info = subprocess.run(["identify", "-format", "%m %w %h %k", png_path], capture_output=True, text=True)
    j.check(info.returncode == 0, f"ImageMagick cannot read the saved profile: {info.stderr}")
    kind, pw, ph, colours = info.stdout.split()
    j.check(kind == "PNG" and int(pw) > 200 and int(ph) > 100, f"the saved profile graph: {info.stdout}")
    j.check(int(colours) >= 4, f"the saved profile graph has {colours} colours: no curves drawn")
    # The menu entry only shows the window: it closes as any window does.
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Profile$"],
                         capture_output=True, text=True).stdout.split()
    j.check(ids, "no profile window on the X server")
    j.close_window(ids[0])
    j.wait_for("the profile window closed", lambda: closed(k, window))


def surface(k):
    k.choose_menu("Process", "Surface Plot...")
    window = k.dialog("3D Surface")
    drawing = j.wait_for("the surface's drawing", lambda: next(
        (f for f in window.find_all(depth=4) if f.extents()[2] > 300 and f.extents()[3] > 200), None))
    x, y, w, h = drawing.extents()
    region = f"{w - 20}x{h - 20}+{x + 10}+{y + 10}"

    def drawn(label):
        shot = j.Pixels(k.screenshot(label, region))
        pixels = [shot.at(xx, yy) for yy in range(0, shot.height, 3) for xx in range(0, shot.width, 3)]
        background = max(set(pixels), key=pixels.count)
        painted = [p for p in pixels if p != background]
        # The three bands, lit: dark grey, the colour (blue strongest) and bright grey.
        dark = any(max(p) < 110 and max(p) - min(p) < 20 for p in painted)
        colour = any(p[2] > p[0] + 60 for p in painted)
        return shot if len(painted) > 0.1 * len(pixels) and dark and colour else None
    first = j.wait_for("the surface drawn with the picture's bands", lambda: drawn("surface"))
    slider = j.wait_for("the X slider", lambda: next(
        (s for s in window.find_all("slider", depth=6)), None))
    j.click(*slider.centre())
    for _ in range(10):
        j.key("Right")
    j.wait_for("the surface drawn turned", lambda: (lambda s: s if s and s.data != first.data else None)(
        drawn("surface_turned")))
    j.click(*j.wait_for("Close", lambda: window.find("push button", "Close")).centre())
    j.wait_for("the surface window closed", lambda: closed(k, window))


def run(program, work):
    squares = os.path.join(work, "squares.png")
    draw = []
    for x0, y0, x1, y1 in SQUARES:
        draw += ["-draw", f"rectangle {x0},{y0} {x1},{y1}"]
    subprocess.run(["convert", "-size", "x".join(map(str, SQUARES_SIZE)), f"xc:{SQUARES_FILL}", "-fill", "black",
                    *draw, "PNG24:" + squares], check=True)
    bands = os.path.join(work, "bands.png")
    bands_picture(bands)
    with j.Kestrix(program, work, [bands, squares]) as k:
        filter_and_undo(k)
        choose_tab(k, "bands.png")
        histogram(k)
        profile(k, work)
        surface(k)
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
