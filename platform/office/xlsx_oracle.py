# Reads a workbook with openpyxl and prints its sheets and cells as JSON: the reader
# the .xlsx tests trust, written by others than the writer under test.
import json
import sys

try:
    import openpyxl
except ImportError:
    sys.exit("python3-openpyxl is not installed (scripts/install-deps installs it)")

try:
    import PIL.Image
except ImportError:
    sys.exit("python3-pil is not installed (scripts/install-deps installs it); openpyxl reads pictures only with it")

book = openpyxl.load_workbook(sys.argv[1])
cells = {}
widths = {}
images = []
for sheet in book.worksheets:
    for letter, dimension in sheet.column_dimensions.items():
        if dimension.customWidth:
            widths[sheet.title + "!" + letter] = dimension.width
    # The cells the file holds: iter_rows would visit every cell of the used range,
    # billions for one far corner.
    for cell in sheet._cells.values():
        if cell.value is not None:
            cells[sheet.title + "!" + cell.coordinate] = [cell.data_type, cell.value]
    for image in sheet._images:
        anchor = image.anchor
        picture = PIL.Image.open(image.ref)
        entry = {"sheet": sheet.title, "row": anchor._from.row, "column": anchor._from.col,
                 "rowOffset": anchor._from.rowOff, "columnOffset": anchor._from.colOff,
                 "cx": anchor.ext.width, "cy": anchor.ext.height, "format": picture.format,
                 "width": picture.width, "height": picture.height, "dpi": list(picture.info.get("dpi", [0, 0]))}
        # The pixels of small pictures, as RGB triplets, top row first.
        if picture.width * picture.height <= 4096:
            entry["pixels"] = [list(p) for p in picture.convert("RGB").getdata()]
        images.append(entry)
print(json.dumps({"sheets": book.sheetnames, "cells": cells, "widths": widths, "images": images}))
