#!/usr/bin/env python3
"""A user works on two pictures at once: both open from the command line, each in its
tab. A line drawn on one shows in the measurement sheet only while that picture's tab
is the current one; the other tab shows its own measurements and layers in the sheet
and the Layer pane, and the property pane shows the selected line only on the line's
tab. A layer made with the Layer pane's New button, and a circle drawn
then, land in the picture whose tab is current, and stay with it when the tabs switch.
The status bar follows the tab shown: the thumbnails' count while the Thumbnails tab is
current, the picture's size again once it closed.

    two_pictures_journey.py <kestrix> <work dir>
"""

import os

import journey as j

SIZE = (300, 200)
PICTURES = {"first.png": "rgb(180,60,40)", "second.png": "rgb(40,70,170)"}


def tab(k, title):
    """The tab of a picture, in the window's tab bar."""
    return j.wait_for(f"the tab \"{title}\"", lambda: next(
        (t for t in k.window.find_all("page tab", depth=8) if t.name.rstrip("*") == title), None))


def switch_to(k, title):
    """Clicks the picture's tab; answers where the picture shows once it does."""
    j.click(*tab(k, title).centre())
    return j.Picture(k, PICTURES[title], SIZE, title.split(".")[0])


def layer_names(k):
    """The Layer pane's rows below the picture's own row."""
    return [row["Name"] for row in k.table("Layer").rows()[1:]]


def dock_tab(k, name):
    """Brings a pane of the left dock to the front by its tab."""
    j.click(*j.wait_for(f"the {name} pane's tab", lambda: next(
        (t for t in k.window.find_all("page tab", depth=3) if t.name == name), None)).centre())


def status_shows(k, test):
    """Whether a text of the status bar passes `test`."""
    status = k.window.find("status bar", depth=1)
    return status is not None and any(test(c.name.strip()) for c in status.find_all("label", depth=3))


def panes_show(k, names, layers):
    """The sheet lists the objects `names` and the Layer pane the layers `layers`."""
    return lambda: [r["Name"] for r in k.sheet().rows()] == names and layer_names(k) == layers


def properties_show(k, line):
    """The property pane, brought to the front, shows a line's rows (its captions: its
    values are drawn, not told) or none; then the Layer pane comes back."""
    dock_tab(k, "Measurement")
    pane = k.window.find("frame", "Measurement", depth=1)

    def probe():
        tree = pane.find("tree")
        return tree is not None and ("Slope" in {c.name for c in tree.children()}) == line
    j.wait_for("the property pane showing " + ("the line's rows" if line else "no line"), probe)
    dock_tab(k, "Layer")


def run(program, work):
    files = [j.make_picture(os.path.join(work, name), SIZE, fill, [(10, 10, 40, 30)]) for name, fill in PICTURES.items()]
    with j.Kestrix(program, work, files) as k:
        k.choose_menu("View", "Measurement Sheet")
        dock_tab(k, "Layer")  # a pane of the dock at the left

        second = switch_to(k, "second.png")
        j.click(*k.button("Line").centre())
        j.click(*second.screen(60, 60))
        j.click(*second.screen(200, 120))
        j.wait_for("the line in the sheet and its layer in the Layer pane", panes_show(k, ["L1"], ["Unnamed"]))
        properties_show(k, True)

        first = switch_to(k, "first.png")
        j.wait_for("the first picture's empty sheet and no layer", panes_show(k, [], []))
        properties_show(k, False)

        # A new layer, named, lands in the picture shown.
        pane = k.window.find("frame", "Layer", depth=1)
        j.click(*j.wait_for("the Layer pane's New button", lambda: pane.find("push button", "New")).centre())
        dialog = j.wait_for("the new layer's dialog", lambda: next(
            (d for d in k.app.children() if d.name != "Kestrix" and d.find("push button", "OK")), None))
        j.click(*dialog.find("text").centre())
        j.key("ctrl+a")
        j.type_text("Cells")
        j.click(*dialog.find("push button", "OK").centre())
        j.wait_for("the layer Cells in the first picture", panes_show(k, [], ["Cells"]))

        k.choose_drop_down("Circle", "Center+Radius")
        j.click(*first.screen(150, 100))
        j.click(*first.screen(190, 100))
        j.wait_for("the circle in the first picture's sheet", panes_show(k, ["C1"], ["Cells"]))

        switch_to(k, "second.png")
        j.wait_for("the second picture's line and layer again", panes_show(k, ["L1"], ["Unnamed"]))
        properties_show(k, True)
        switch_to(k, "first.png")
        j.wait_for("the first picture's circle and layer again", panes_show(k, ["C1"], ["Cells"]))
        k.screenshot("two_pictures")

        # The status bar follows the window shown: the thumbnails' count while their tab
        # is current, the picture's size again once that tab is closed.
        k.choose_menu("View", "Thumbnail")
        j.wait_for("the thumbnails' count in the status bar", lambda: status_shows(k, lambda t: "/" in t and
                                                                                   t.replace("/", "").isdigit()))
        x, y, w, h = tab(k, "Thumbnails").extents()
        j.click(x + w - 20, y + h // 2)  # the close button at the tab's right end
        j.wait_for("the picture's size in the status bar after the thumbnails closed",
                   lambda: status_shows(k, lambda t: t == f"{SIZE[0]} x {SIZE[1]}") and
                   not status_shows(k, lambda t: "/" in t and t.replace("/", "").isdigit()))
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
