#!/usr/bin/env python3
"""A user browses a folder of pictures: chosen in the Folders pane's tree, it opens in
the Browse window with a thumbnail of each picture; Ctrl+A selects them all (the status
bar counts them); the right-click menu shows its labels; its HDR entry, chosen by its
key, merges the selected pictures into a new picture window.

    browsing_journey.py <kestrix> <work dir>
"""

import os

import journey as j

SIZE = (120, 80)
FILLS = {"p0.png": "rgb(200,40,40)", "p1.png": "rgb(40,200,40)", "p2.png": "rgb(40,40,200)"}


def dark_pixels(k, label, region):
    """How many pixels of the screen's region (x, y, w, h) are as dark as text."""
    x, y, w, h = region
    shot = j.Pixels(k.screenshot(label, f"{w}x{h}+{x}+{y}"))
    return sum(1 for yy in range(shot.height) for xx in range(shot.width) if sum(shot.at(xx, yy)) < 240)


def run(program, work):
    folder = os.path.join(work, "home", "pics")
    os.makedirs(folder)
    for name, fill in FILLS.items():
        j.make_picture(os.path.join(folder, name), SIZE, fill, [(5, 5, 20, 20)])
    with j.Kestrix(program, work) as k:
        j.click(*j.wait_for("the Folders pane's tab", lambda: next(
            (t for t in k.window.find_all("page tab", depth=3) if t.name == "Folders"), None)).centre())
        pane = j.wait_for("the Folders pane", lambda: k.window.find("frame", "Folders", depth=1))
        tree = j.wait_for("the folder tree", lambda: pane.find("tree"))
        j.double_click(*j.wait_for("the home folder", lambda: tree.find("tree item", "home", depth=2)).centre())
        j.double_click(*j.wait_for("the pictures' folder", lambda: tree.find("tree item", "pics", depth=2)).centre())
        j.wait_for("the Browse window", lambda: any(t.name == "Browse" for t in k.window.find_all("page tab", depth=8)))

        # Each picture's thumbnail shows (its fill is on the screen, smaller than the picture or as big).
        def thumbnails():
            shot = k.screenshot("thumbnails")
            boxes = {n: j.colour_box(shot, f) for n, f in FILLS.items()}
            return boxes if all(b and b[2] <= SIZE[0] and b[2] > 20 for b in boxes.values()) else None
        boxes = j.wait_for("a thumbnail of each picture", thumbnails)
        def counts(want):
            """The status bar shows the text `want` (its panes change with the window shown)."""
            status = k.window.find("status bar", depth=1)
            return status is not None and any(c.name.strip() == want for c in status.find_all("label", depth=3))
        j.wait_for("none of three selected in the status bar", lambda: counts("0, 3"))

        x, y, w, h = boxes["p2.png"]
        j.click(x + w + 150, y + h + 150)  # an empty place of the window: no picture chosen
        j.key("ctrl+a")
        j.wait_for("all three selected after Ctrl+A", lambda: counts("3, 3"))

        # The menu opens below and right of the click, over the empty window: its
        # labels are the dark text there (a menu of blank labels has its separators only).
        x, y, w, h = boxes["p0.png"]
        at = (x + w // 2, y + h // 2)
        below = (at[0] + 30, at[1] + 10, 150, 300)
        before = dark_pixels(k, "before_menu", below)
        j.click(*at, button=3)
        j.wait_for("the right-click menu's labels", lambda: dark_pixels(k, "menu", below) > before + 800)
        j.key("h")  # its High Dynamic Range entry, by its key
        j.wait_for("the merged picture's window",
                   lambda: len([t for t in k.window.find_all("page tab", depth=8) if t.name not in
                                ("Camera", "Folders", "Undo/Redo", "Layer", "Measurement", "Browse")]) == 1)
        j.wait_for("the merged picture of the pictures' size in the status bar",
                   lambda: counts(f"{SIZE[0]} x {SIZE[1]}"))
        k.screenshot("merged")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
