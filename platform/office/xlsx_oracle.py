# Reads a workbook with openpyxl and prints its sheets and cells as JSON: the reader
# the .xlsx tests trust, written by others than the writer under test.
import json
import sys

try:
    import openpyxl
except ImportError:
    sys.exit("python3-openpyxl is not installed (scripts/install-deps installs it)")

book = openpyxl.load_workbook(sys.argv[1])
cells = {}
widths = {}
for sheet in book.worksheets:
    for letter, dimension in sheet.column_dimensions.items():
        if dimension.customWidth:
            widths[sheet.title + "!" + letter] = dimension.width
    # The cells the file holds: iter_rows would visit every cell of the used range,
    # billions for one far corner.
    for cell in sheet._cells.values():
        if cell.value is not None:
            cells[sheet.title + "!" + cell.coordinate] = [cell.data_type, cell.value]
print(json.dumps({"sheets": book.sheetnames, "cells": cells, "widths": widths}))
