# Reads workbooks with openpyxl and prints their sheets and cells as JSON: the reader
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


def read(path):
    book = openpyxl.load_workbook(path)
    cells = {}
    widths = {}
    heights = {}
    merged = {}
    images = []
    for sheet in book.worksheets:
        for letter, dimension in sheet.column_dimensions.items():
            if dimension.customWidth:
                widths[sheet.title + "!" + letter] = dimension.width
        # The cells the file holds: iter_rows would visit every cell of the used range,
        # billions for one far corner.
        for cell in sheet._cells.values():
            if cell.value is not None:
                fill = cell.fill.fgColor.rgb if cell.fill.patternType == "solid" else None
                cells[sheet.title + "!" + cell.coordinate] = [cell.data_type, cell.value, cell.number_format,
                                                              bool(cell.font.b), fill]
        for number, dimension in sheet.row_dimensions.items():
            if dimension.customHeight:
                heights[sheet.title + "!" + str(number)] = dimension.height
        merged[sheet.title] = sorted(str(r) for r in sheet.merged_cells.ranges)
        for image in sheet._images:
            anchor = image.anchor
            picture = PIL.Image.open(image.ref)
            # A picture spanning two cells has no extent of its own in its anchor.
            ext = getattr(anchor, "ext", None)
            entry = {"sheet": sheet.title, "anchor": type(anchor).__name__, "row": anchor._from.row, "column": anchor._from.col,
                     "rowOffset": anchor._from.rowOff, "columnOffset": anchor._from.colOff,
                     "cx": ext.width if ext else 0, "cy": ext.height if ext else 0, "format": picture.format,
                     "width": picture.width, "height": picture.height, "dpi": list(picture.info.get("dpi", [0, 0]))}
            # The pixels of small pictures, as RGB triplets, top row first.
            if picture.width * picture.height <= 4096:
                entry["pixels"] = [list(p) for p in picture.convert("RGB").getdata()]
            images.append(entry)
    return {"sheets": book.sheetnames, "cells": cells, "widths": widths, "heights": heights,
            "merged": merged, "images": images}


# One line of JSON per workbook named, in their order: one interpreter serves many.
for path in sys.argv[1:]:
    try:
        print(json.dumps(read(path)))
    except Exception as error:
        print(json.dumps({"error": "openpyxl could not read %s: %r" % (path, error)}))
