#!/usr/bin/env python3
"""A user works the camera pane's menu (its title bar's menu button) and its presets on
a simulated camera: Collapse All closes every group; in the Presets group a preset
saved with the power frequency at 50 Hz brings 50 Hz back when it is loaded after the
frequency was set to direct current, and the preset keeps its name in the group's list.

    camera_pane_menu_journey.py <kestrix> <work dir>
"""

import os

import journey as j

CAMERA = "M15B2"          # the library's simulated model SIM-M15B2
PRESET = "Studio lights"


def pane_menu(k, pane, ups, label):
    """Opens the menu of the pane's title bar button with a click and takes the entry
    `ups` steps up from its end with the arrow keys and Return. (A popup menu is not
    on the accessibility bus: the entry is chosen as a keyboard user chooses it, and
    the journey judges what it did.)"""
    button = j.wait_for("the pane's menu button", lambda: pane.find("push button", "\u25be", depth=4))
    x, y, w, h = button.extents()
    below = f"240x260+{x}+{y + h}"
    before = j.Pixels(k.screenshot(f"before_{label}", below)).data
    j.click(x + w // 2, y + h // 2)
    j.wait_for("the pane's menu shown", lambda: j.Pixels(k.screenshot(label, below)).data != before)
    for _ in range(ups):
        j.key("Up")
    j.key("Return")


def into_view(pane, find, what):
    """`find()`'s node, the pane scrolled with the mouse wheel until it shows whole."""
    px, py, pw, ph = pane.extents()
    for _ in range(40):
        node = j.wait_for(what, lambda: find() or None)
        x, y, w, h = node.extents()
        if py + 30 <= y and y + h <= py + ph - 4 and node.shown():
            return node
        j.xdotool("mousemove", px + pw // 2, py + ph // 2)
        j.xdotool("click", 5 if y + h > py + ph - 4 else 4)
    raise j.JourneyFailed(f"{what} not brought into view")


def group(pane, caption):
    return into_view(pane, lambda: pane.find("push button", caption, depth=8, shown=False), f"the group {caption}")


def radio(pane, name):
    return into_view(pane, lambda: pane.find("radio button", name, depth=9, shown=False), f"the radio button {name}")


def button(pane, name):
    return into_view(pane, lambda: pane.find("push button", name, depth=9, shown=False), f"the button {name}")


def choose_radio(pane, name):
    button = radio(pane, name)
    j.click(*button.centre())
    j.wait_for(f"{name} chosen", button.checked)


def run(program, work):
    os.environ["OSTREL_SIMULATE"] = "SIM-" + CAMERA
    with j.Kestrix(program, work) as k:
        pane = k.open_camera(CAMERA)
        j.wait_for("the live window's tab", lambda: any(
            t.name == f"Video [{CAMERA}]" for t in k.window.find_all("page tab", depth=8)))
        # Every group closed, then the two the presets need opened.
        pane_menu(k, pane, 2, "menu_collapse")  # above Expand All, the last entry
        j.wait_for("the capture group closed", lambda: pane.find("push button", "Snap", depth=9) is None)
        j.click(*group(pane, "Presets").centre())
        j.click(*group(pane, "Power frequency").centre())
        choose_radio(pane, "AC (50 Hz)")

        j.click(*button(pane, "Save...").centre())
        field = j.wait_for("the preset's name field", lambda: next(
            (t for w in k.app.children() if w.role == "dialog" for t in w.find_all("text", depth=4)), None))
        j.click(*field.centre())
        j.type_text(PRESET)
        j.wait_for("the name typed", lambda: field.text() == PRESET)
        j.key("Return")
        combo = j.list_offering(pane, PRESET)

        choose_radio(pane, "DC")
        j.check(not radio(pane, "AC (50 Hz)").checked(), "50 Hz still chosen after DC was")
        if combo.name != PRESET:
            into_view(pane, lambda: combo, "the preset list")
            j.choose_list_entry(lambda: j.list_offering(pane, PRESET), lambda shown: shown == PRESET, PRESET)
        load = button(pane, "Load")
        j.wait_for("Load enabled", load.enabled)
        j.click(*load.centre())
        j.wait_for("50 Hz back with the preset", radio(pane, "AC (50 Hz)").checked)
        j.check(not radio(pane, "DC").checked(), "DC still chosen after the preset was loaded")
        k.screenshot("preset_loaded")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
