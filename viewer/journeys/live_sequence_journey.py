#!/usr/bin/env python3
"""A user runs a timed capture sequence on a simulated camera: in Trigger Mode the
trigger block's Options... opens the trigger sheet; its Output page saves the pictures
to disk, as TIFF with timed names, into a folder typed there; its Sequence page, run by
the program, gets three steps, the second one second and the third two seconds after
the one before, each delay typed in the Delay dialog a double click on its cell opens.
The Multiple button then says Sequence and the count beside it is three; pressed, it
writes three pictures and no fourth, the milliseconds their names carry as far apart as
the delays asked (late on a loaded machine, never early), each read back with tiffinfo
at the camera's size. Quick Save from the toolbar then writes the live picture, and the
status bar names the file.

    live_sequence_journey.py <kestrix> <work dir>
"""

import os
import re
import subprocess
import time

import journey as j

CAMERA = "M15B2"          # the library's simulated model SIM-M15B2
SENSOR = (1920, 1080)
DELAYS = (0, 1, 2)        # seconds before each step (the first starts at once)


def stamp_seconds(name):
    """The time a yyyymmddHHMMSSsss name holds, in seconds of its day."""
    m = re.fullmatch(r"\d{8}(\d\d)(\d\d)(\d\d)(\d{3})\.tif", name)
    j.check(m, f"the file name {name} is not of the yyyymmddHHMMSSsss form")
    hh, mm, ss, ms = (int(v) for v in m.groups())
    return hh * 3600 + mm * 60 + ss + ms / 1000


def type_into(field, text):
    j.click(*field.centre())
    j.key("ctrl+a")
    j.type_text(text)
    j.wait_for(f"\"{text}\" typed", lambda: field.text() == text)


def tab(dialog, name):
    page = j.wait_for(f"the page {name}", lambda: dialog.find("page tab", name, depth=6))
    j.click(*page.centre())  # its controls are waited for as shown


def output_page(k, sheet, folder):
    tab(sheet, "Output")
    disk = j.wait_for("Save to disk", lambda: sheet.find("radio button", "Save to disk", depth=8))
    j.click(*disk.centre())
    j.wait_for("Save to disk chosen", disk.checked)
    base = j.wait_for("the Base field", lambda: next(
        (t for t in sheet.find_all("text", depth=8) if t.enabled() and "/" in t.text()), None))
    type_into(base, folder)
    j.wait_for("TIFF chosen", lambda: sheet.find("combo box", "tif (TIFF)", depth=8))
    j.wait_for("the timed name form", lambda: sheet.find("combo box", "yyyymmddHHMMSSsss", depth=8))
    k.screenshot("output_page")


def edit_cell(k, table, row, header, title, typed):
    """Double-clicks the `header` cell of `row`, types `typed` into the fields of the
    dialog `title` it opens (left to right; by the count of fields the dialog has)
    and confirms; answers the cell's text then."""
    cells = j.Table(table)
    column = cells.headers().index(header)
    cell = j.Node(table.bus, table.obj.GetAccessibleAt(row, column, dbus_interface="org.a11y.atspi.Table"))
    j.double_click(*cell.centre())
    dialog = k.dialog(title)
    fields = sorted(j.wait_for(f"the {title} dialog's fields", lambda: dialog.find_all("text", depth=4)),
                    key=lambda t: t.extents()[0])
    values = typed[len(fields)]
    for field, value in zip(fields, values):
        type_into(field, value)
    j.click(*j.wait_for(f"the {title} dialog's OK", lambda: dialog.find("push button", "OK", depth=4)).centre())
    j.wait_for(f"the {title} dialog closed", lambda: k.app.find(name=title, depth=1) is None)
    return j.wait_for(f"the {header} of step {row + 1} in the list", lambda: cells.rows()[row][header])


def sequence_page(k, sheet):
    tab(sheet, "Sequence")
    j.wait_for("the sequence's type", lambda: sheet.find("combo box", "Disabled", depth=8))
    j.choose_list_entry(lambda: j.list_offering(sheet, "Program", depth=8), lambda shown: shown == "Program",
                        "Program")
    number = j.wait_for("the Number field", lambda: next(
        (t for t in sheet.find_all("text", depth=8) if t.shown()), None))
    type_into(number, str(len(DELAYS)))
    j.key("Return")
    table = j.wait_for("the steps' list", lambda: sheet.find("table", depth=8))
    j.wait_for(f"{len(DELAYS)} steps listed", lambda: len(j.Table(table).rows()) == len(DELAYS))
    # The second step needs its own exposure and gain; the third takes the second's.
    edit_cell(k, table, 1, "Exposure Time", "Exposure Time", {1: ["20"], 3: ["0", "20", "0"]})
    edit_cell(k, table, 1, "Gain", "Gain", {1: ["200"]})
    for row, seconds in enumerate(DELAYS):
        if seconds:
            shown = edit_cell(k, table, row, "Delay", "Delay", {2: [str(seconds), "0"]})
            j.check(shown == f"{seconds}s", f"the Delay of step {row + 1} reads {shown!r} for {seconds} s")
    k.screenshot("sequence_page")


def run(program, work):
    os.environ["OSTREL_SIMULATE"] = "SIM-" + CAMERA
    folder = os.path.join(work, "sequence")
    with j.Kestrix(program, work) as k:
        pane = k.open_camera(CAMERA)
        j.wait_for("the live window's tab", lambda: any(
            t.name == f"Video [{CAMERA}]" for t in k.window.find_all("page tab", depth=8)))
        trigger = j.wait_for("Trigger Mode", lambda: pane.find("radio button", "Trigger Mode", depth=9))
        j.click(*trigger.centre())
        j.wait_for("Trigger Mode chosen", trigger.checked)
        multiple = j.wait_for("Multiple", lambda: pane.find("push button", "Multiple", depth=9))
        row = multiple.extents()[1]
        options = j.wait_for("the trigger block's Options...", lambda: next(
            (b for b in pane.find_all("push button", "Options...", depth=9) if abs(b.extents()[1] - row) < 8), None))
        j.click(*options.centre())
        sheet = j.wait_for("the trigger sheet", lambda: next(
            (w for w in k.app.children() if w.role == "dialog" and w.find("page tab", "Sequence", depth=6)), None))
        output_page(k, sheet, folder)
        sequence_page(k, sheet)
        j.click(*sheet.find("push button", "OK", depth=4).centre())
        j.wait_for("the trigger sheet closed", lambda: all(w.role != "dialog" for w in k.app.children()))

        run_button = j.wait_for("the Multiple button saying Sequence",
                                lambda: pane.find("push button", "Sequence", depth=9))
        count = j.wait_for("the count beside it", lambda: next(
            (t for t in pane.find_all("text", depth=9) if abs(t.extents()[1] - run_button.extents()[1]) < 8), None))
        j.check(count.text() == str(len(DELAYS)), f"the count beside Sequence reads {count.text()!r}")
        k.screenshot("ready")
        j.click(*run_button.centre())

        def written():
            names = sorted(n for n in os.listdir(folder) if n.endswith(".tif")) if os.path.isdir(folder) else []
            return names if len(names) >= len(DELAYS) else None
        j.wait_for(f"{len(DELAYS)} pictures in {folder}", written, timeout=j.WAIT + sum(DELAYS))
        k.screenshot("sequence_done")
        # The sequence ends at its count: nothing follows within two seconds more.
        time.sleep(2.5)
        names = sorted(n for n in os.listdir(folder) if n.endswith(".tif"))
        j.check(len(names) == len(DELAYS), f"{len(names)} pictures written for {len(DELAYS)} steps: {names}")
        stamps = [stamp_seconds(n) for n in names]
        gaps = [b - a for a, b in zip(stamps, stamps[1:])]
        for gap, delay in zip(gaps, DELAYS[1:]):
            j.check(delay - 0.2 <= gap <= delay + 3, f"pictures {gaps} s apart for delays of {DELAYS[1:]} s")
        for name in names:
            info = subprocess.run(["tiffinfo", os.path.join(folder, name)], capture_output=True, text=True)
            j.check(info.returncode == 0 and f"Image Width: {SENSOR[0]} Image Length: {SENSOR[1]}" in info.stdout,
                    f"tiffinfo of {name}: {info.stdout} {info.stderr}")

        # Quick Save of the live picture: the status bar names the file written.
        status = j.wait_for("the status bar", lambda: k.window.find("status bar", depth=1))
        j.click(*k.button("Quick Save").centre())
        notice = j.wait_for("the quick-save notice", lambda: next(
            (c.name for c in status.find_all("label", depth=3) if c.name.startswith("Quick Save: /")), None))
        path = notice.split(": ", 1)[1]
        j.wait_for(f"the quick-saved file {path}", lambda: os.path.isfile(path) and os.path.getsize(path) > 0)
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True,
                              text=True).stdout.split()
        j.check(tuple(int(v) for v in size) == SENSOR, f"the quick-saved picture is {size}, not {SENSOR}")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
