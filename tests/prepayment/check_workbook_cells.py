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
import json
import re
import sys

import openpyxl


def shown_text(value):
    if not isinstance(value, str):
        return value
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), value)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        expectations = json.load(f)
    books = {}
    failures = []
    for e in expectations:
        path = e["file"]
        if path not in books:
            books[path] = openpyxl.load_workbook(path)
        book = books[path]
        if e["sheet"] >= len(book.worksheets):
            failures.append("%s sheet %d: no such sheet" % (path, e["sheet"]))
            continue
        if "filledCells" in e:
            sheet = book.worksheets[e["sheet"]]
            filled = sum(1 for row in sheet.iter_rows() for cell in row if cell.value is not None)
            if filled != e["filledCells"]:
                failures.append("%s sheet %d: %d filled cells, expected %d" % (path, e["sheet"], filled, e["filledCells"]))
            continue
        where = "%s sheet %d (%d, %d)" % (path, e["sheet"], e["col"], e["row"])
        value = book.worksheets[e["sheet"]].cell(row=e["row"] + 1, column=e["col"] + 1).value
        if "text" in e:
            if shown_text(value) != e["text"]:
                failures.append("%s: %r, expected the text %r" % (where, value, e["text"]))
        elif "number" in e:
            if isinstance(value, bool) or not isinstance(value, (int, float)) or abs(value - e["number"]) > 1e-9:
                failures.append("%s: %r, expected the number %r" % (where, value, e["number"]))
        elif value is not None:
            failures.append("%s: %r, expected an empty cell" % (where, value))
    for line in failures:
        print(line)
    print("%d cells checked in %d workbooks, %d mismatches" % (len(expectations), len(books), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
