"""Prints a workbook as JSON, read with openpyxl: each sheet's name, merged ranges and cells
(value, data type and the style of each border), for the export tests to compare."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if type(cell).__name__ == "MergedCell":
                continue
            b = cell.border
            cells[cell.coordinate] = {
                "value": cell.value,
                "type": cell.data_type,
                "border": {side: getattr(b, side).style for side in ("left", "top", "right", "bottom")},
            }
    sheets.append({"name": sheet.title,
                   "merged": sorted(str(r) for r in sheet.merged_cells.ranges),
                   "cells": cells})
json.dump(sheets, sys.stdout)
