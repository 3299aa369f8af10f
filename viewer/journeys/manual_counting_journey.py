#!/usr/bin/env python3
"""A user counts by hand: Process > Segmentation & Count > Manual... opens the manual
counting dialog; Add... makes the classes "Cells" and "Spores"; clicks on the picture
mark objects of the current class (each mark shows where it was clicked) and the
dialog's table counts them, with their shares and the total. Export > Export to
Spreadsheet hands a workbook to the desktop's spreadsheet program (here a stand-in
that keeps the file it is given), which openpyxl reads back: the table, its counts
and shares as numbers.

    manual_counting_journey.py <kestrix> <work dir>
"""

import os
import subprocess

import journey as j

SIZE = (900, 600)
FILL = "rgb(90,170,230)"
FILL_RGB = (90, 170, 230)
# Picture points right of and below the dialog, which opens over the picture's middle.
MARKS = {"Cells": [(700, 60), (760, 200), (820, 380)], "Spores": [(620, 520), (120, 540)]}


def add_class(k, dialog, name):
    j.click(*j.wait_for("Add...", lambda: dialog.find("push button", "Add...")).centre())
    editor = k.dialog("Add")
    field = j.wait_for("the class name field", lambda: editor.find("text"))
    j.click(*field.centre())
    j.key("ctrl+a")
    j.type_text(name)
    j.wait_for(f"\"{name}\" typed", lambda: field.text() == name)
    j.click(*editor.find("push button", "OK").centre())
    j.wait_for("the class editor closed", lambda: k.app.find(name="Add", depth=1) is None)


def rows_by_type(table):
    return {r["Type"]: r for r in table.rows()}


def run(program, work):
    picture = os.path.join(work, "cells.png")
    subprocess.run(["convert", "-size", "x".join(map(str, SIZE)), f"xc:{FILL}", "PNG24:" + picture], check=True)
    # The desktop's opener: hands a file to the program that opens its type. Here it
    # keeps a copy, as a spreadsheet program would open it.
    opened = j.desktop_opener(work)

    with j.Kestrix(program, work, [picture]) as k:
        p = j.Picture(k, FILL, SIZE)
        k.choose_menu("Process", "Segmentation & Count", "Manual...")
        dialog = k.dialog("Manual Count")
        for name in ("Cells", "Spores"):
            add_class(k, dialog, name)
        table = j.Table(j.wait_for("the class table", lambda: dialog.find("table")))
        j.wait_for("both classes and the total listed", lambda: set(rows_by_type(table)) == {"Cells", "Spores", "Total"})

        clicked = []
        for name in ("Spores", "Cells"):
            # Column 0's box makes the row's class the current one (a click on the
            # current one's box leaves no class current).
            row = list(rows_by_type(table)).index(name)
            current = lambda: j.Node(table.node.bus, table.node.obj.GetAccessibleAt(
                row, 0, dbus_interface="org.a11y.atspi.Table"))
            if not current().checked():
                cx, cy, cw, ch = current().extents()
                j.click(cx + min(cw // 2, 10), cy + ch // 2)  # the box stands at the cell's left
            j.wait_for(f"{name} the current class", lambda: current().checked())
            for i, point in enumerate(MARKS[name]):
                j.click(*p.screen(*point))
                clicked.append(point)
                want = str(i + 1)
                j.wait_for(f"{name} counted {want}", lambda: rows_by_type(table)[name]["Count"] == want)
        rows = rows_by_type(table)
        total = sum(len(v) for v in MARKS.values())
        for name, points in MARKS.items():
            share = f"{len(points) * 100 / total:.2f}%"
            j.check(rows[name]["Count"] == str(len(points)) and rows[name]["Percent"] == share,
                    f"the row of {name}: {rows[name]}, {len(points)} marks of {total}")
        j.check(rows["Total"]["Count"] == str(total), f"the total row: {rows['Total']}")
        shot = p.pixels(k, "marked")
        unmarked = [q for q in clicked if not shot.marked(*p.screen(*q), FILL_RGB, radius=1)]
        j.check(not unmarked, f"no mark shows where the picture was clicked at {unmarked}")

        # Export > Export to Spreadsheet (its menu is not on the accessibility bus: the
        # first entry by keys).
        export = j.wait_for("the Export button", lambda: dialog.find("button menu", "Export"))
        j.wait_for("Export enabled", export.enabled)
        x, y, w, h = export.extents()
        j.click(x + w - 5, y + h // 2)
        j.key("Down")
        j.key("Return")
        book = j.wait_for("the workbook handed to the spreadsheet program", lambda: next(
            (os.path.join(opened, n) for n in os.listdir(opened) if n.endswith(".xlsx")), None))
        out = subprocess.run(["/usr/bin/python3", "-c",
                              "import sys, openpyxl\n"
                              "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
                              "    print('|'.join('' if v is None else f'n:{v:g}' if isinstance(v, (int, float)) else f's:{v}' for v in row))",
                              book],
                             capture_output=True, text=True)
        j.check(out.returncode == 0, f"openpyxl cannot read {book}: {out.stderr}")
        lines = out.stdout.splitlines()
        # Texts are s:, numbers n:.
        want = ["s:Type|s:Count|s:Percent"]
        for name, points in MARKS.items():
            want.append(f"s:{name}|n:{len(points)}|n:{round(len(points) * 100 / total, 2):g}")
        want.append(f"s:Total|n:{total}|n:100")
        j.check(sorted(lines[1:3]) == sorted(want[1:3]) and lines[0] == want[0] and lines[3:] == want[3:],
                f"the workbook's rows {lines}, expected {want}")
        j.click(*dialog.find("push button", "Close").centre())
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
