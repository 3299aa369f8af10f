#!/usr/bin/env python3
"""A user lays two open pictures out on a page: File > Mosaic..., both pictures added;
on the Parameters page a title, a font chosen in the font dialog (the page shows its
name and size) and landscape paper chosen in the page set-up dialog (the paper's size
shown turns). OK composes the page into a window of its own: a quarter of the landscape
paper at the printer's 300 dpi, with the title above the two pictures. The page, saved
as PNG, is read back.

    mosaic_journey.py <kestrix> <work dir>
"""

import os
import re

import numpy as np
from PIL import Image

import journey as j

SIZE = (240, 180)
FILLS = ["rgb(200,60,60)", "rgb(60,60,200)"]
TITLE = "Plate 7"
FONT, POINTS = "DejaVu Serif", 20
PANES = ("Camera", "Folders", "Undo/Redo", "Layer", "Measurement")


def labels(dialog):
    return [label.name for label in dialog.find_all("label", depth=8)]


def fields(dialog):
    return sorted((t for t in dialog.find_all("text", depth=8) if t.shown()), key=lambda t: (t.extents()[1], t.extents()[0]))


def type_into(field, text):
    j.click(*field.centre())
    j.key("ctrl+a")
    j.type_text(text)
    j.wait_for(f"\"{text}\" typed", lambda: field.text() == text)


def press(dialog, name):
    button = j.wait_for(f"\"{name}\" enabled", lambda: (lambda b: b if b is not None and b.enabled() else None)(
        dialog.find("push button", name)))
    j.click(*button.centre())


def run(program, work):
    pictures = []
    for i, fill in enumerate(FILLS):
        pictures.append(j.make_picture(os.path.join(work, f"plate{i}.png"), SIZE, fill, [(20, 20, 80, 60)]))
    with j.Kestrix(program, work, pictures) as k:
        k.choose_menu("File", "Mosaic...")
        sheet = k.dialog("Mosaic Images")
        press(sheet, "Add all>>")
        j.click(*j.wait_for("the Parameters page", lambda: sheet.find("page tab", "Parameters")).centre())
        type_into(j.wait_for("the Title field", lambda: fields(sheet)[0]), TITLE)

        # The font dialog: family and size typed into its fields.
        press(sheet, "Font...")
        chooser = k.dialog("Select Font")
        texts = sorted((t for t in chooser.find_all("text", depth=8) if t.shown()), key=lambda t: t.extents()[0])
        type_into(texts[0], FONT)
        type_into(next(t for t in texts if t.name == "Size"), str(POINTS))
        press(chooser, "OK")
        shown = j.wait_for("the chosen font on the page", lambda: next(
            (n for n in labels(sheet) if n.startswith(FONT + "  ")), None))
        size = int(shown.rsplit(" ", 1)[1])
        # Points through the font's pixel height at 96 dpi, rounded up from tenths.
        j.check(POINTS <= size <= POINTS + 1, f"the page shows the font \"{shown}\" for {FONT} {POINTS}")

        # Page set-up: landscape turns the paper the page follows.
        paper = lambda: next((tuple(int(v) for v in n.split(" x ")) for n in labels(sheet)
                              if re.fullmatch(r"\d+ x \d+", n)), None)
        portrait = j.wait_for("the paper's size", paper)
        j.check(portrait[0] < portrait[1], f"the paper {portrait} is not upright at first")
        press(sheet, "Change...")
        setup = k.dialog("Page Setup")
        j.click(*j.wait_for("Landscape", lambda: setup.find("radio button", "Landscape", depth=8)).centre())
        j.wait_for("Landscape chosen", lambda: setup.find("radio button", "Landscape", depth=8).checked())
        press(setup, "OK")
        landscape = j.wait_for("the paper turned", lambda: (lambda p: p if p and p[0] > p[1] else None)(paper()))
        j.check(landscape == (portrait[1], portrait[0]), f"the paper {portrait} turned to {landscape}")
        k.screenshot("parameters")
        checked = [b.name for b in sheet.find_all("check box", depth=8) if b.checked()]
        j.check("Use 1/4 Size" in checked, f"the quarter-size page is not chosen: {checked}")
        press(sheet, "OK")
        j.wait_for("the sheet closed", lambda: k.app.find(name="Mosaic Images", depth=1) is None)

        # A quarter of the paper at 300 dpi: thousandths of an inch x 300 / 1000 / 4.
        want = (landscape[0] * 300 // 1000 // 4, landscape[1] * 300 // 1000 // 4)
        j.wait_for("the page's window", lambda: len([t for t in k.window.find_all("page tab", depth=8)
                                                     if t.name not in PANES]) == 3)
        page = os.path.join(work, "page.png")
        k.choose_menu("File", "Save As...")
        dialog = k.dialog("Save As")
        j.click(*j.wait_for("the file name field", lambda: dialog.find("text", "File name:", depth=6)).centre())
        j.key("ctrl+a")
        j.type_text(page)
        j.key("Return")
        j.wait_for(f"{page} written", lambda: os.path.isfile(page) and os.path.getsize(page) > 0)
        k.screenshot("page")
        a = np.array(Image.open(page).convert("RGB")).astype(int)
        j.check((a.shape[1], a.shape[0]) == want, f"the page is {a.shape[1]} x {a.shape[0]}, a quarter of the paper {want}")
        # The title: dark text in the top band, on white.
        top = a[: a.shape[0] // 10]
        j.check(int((top.sum(axis=2) < 200).sum()) > 100, "no title drawn at the top of the page")
        # Both pictures on the page, by their fills.
        for fill in FILLS:
            rgb = np.array([int(v) for v in fill[4:-1].split(",")])
            share = float((np.abs(a - rgb).sum(axis=2) <= 6).mean())
            j.check(share > 0.02, f"the picture filled {fill} covers {share:.3f} of the page")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
