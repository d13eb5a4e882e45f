#!/usr/bin/env python3
"""Reads saved .xlsx workbooks with openpyxl and checks cells against a list of expectations.

Usage: check_workbook_cells.py EXPECTATIONS.json

The expectations file is a JSON array of objects
  {"file": PATH, "sheet": INDEX, "col": C, "row": R, "text": "..."}   a text cell
  {"file": PATH, "sheet": INDEX, "col": C, "row": R, "number": 1.5}   a number cell
  {"file": PATH, "sheet": INDEX, "col": C, "row": R}                  an empty cell
  {"file": PATH, "sheet": INDEX, "filledCells": N}                    the sheet holds N cells
with sheet, column and row counted from 0. A sheet's count of filled cells, beside the cells
expected of it, shows that the sheet holds nothing else. Every mismatch is printed; the exit code is 0 when
all cells match, 1 otherwise.

Texts are compared after the workbook format's escapes of control characters ("_x000D_" for a
carriage return) are undone, as a spreadsheet program shows them; this reader keeps them.
"""
import sys

from workbook_expectations import check_workbooks, shown_text


def check_cell(path, sheet, e, failures):
    if "filledCells" in e:
        filled = sum(1 for row in sheet.iter_rows() for cell in row if cell.value is not None)
        if filled != e["filledCells"]:
            failures.append("%s sheet %d: %d filled cells, expected %d" % (path, e["sheet"], filled, e["filledCells"]))
        return
    where = "%s sheet %d (%d, %d)" % (path, e["sheet"], e["col"], e["row"])
    value = sheet.cell(row=e["row"] + 1, column=e["col"] + 1).value
    if "text" in e:
        if shown_text(value) != e["text"]:
            failures.append("%s: %r, expected the text %r" % (where, value, e["text"]))
    elif "number" in e:
        if isinstance(value, bool) or not isinstance(value, (int, float)) or abs(value - e["number"]) > 1e-9:
            failures.append("%s: %r, expected the number %r" % (where, value, e["number"]))
    elif value is not None:
        failures.append("%s: %r, expected an empty cell" % (where, value))


def main():
    return check_workbooks(check_cell, "cells")


if __name__ == "__main__":
    sys.exit(main())
