#!/usr/bin/env python3
"""Reads saved .xlsx workbooks with openpyxl and checks how they print against expectations.

Usage: check_workbook_layout.py EXPECTATIONS.json

The expectations file is a JSON array of objects, one a sheet:
  {"file": PATH, "sheet": INDEX, "font": "...", "landscape": false, "repeatRows": "8:8" or null,
   "merges": ["A1:G1", ...], "boxed": ["A8:G34", ...]}
with the sheet counted from 0. Each such sheet must
- print on A4 (paper size 9), fitted to one page's width, upright or across as "landscape" says,
  repeating the rows "repeatRows" on every page (none when null), within a print area;
- hold the merged ranges "merges" (among others) and thin lines around every cell of the ranges
  "boxed" (inside a merged range, on its outer edges);
- show every cell holding a value in the font "font", and have room for it: its text's width,
  wrapped in the width of its columns (of its merged range), takes no more lines than the
  heights of its rows hold;
- print no marker of the template (a text "以下为…表尾"): a marker stands in a hidden row or
  outside the print area.
Every sheet of a file named here, listed or not, must also hold its written cells only at the
top-left of a merged range (read from the file itself: openpyxl drops such values). Every
mismatch is printed; the exit code is 0 when all hold, 1 otherwise.
"""
import math
import re
import sys
import unicodedata
import zipfile
import xml.etree.ElementTree as ET

import openpyxl
from openpyxl.utils import get_column_letter, range_boundaries
from openpyxl.utils.cell import coordinate_to_tuple

from workbook_expectations import check_workbooks, shown_text

MARKER = re.compile(r"^以下为.*表尾$")
SHEET_NS = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def text_width(text, size):
    """The width of a text in column-width units (the default font's digit), at `size` points."""
    wide = sum(2.0 if unicodedata.east_asian_width(ch) in "WF" else 1.1 for ch in text)
    return wide * size / 10.0


def column_width(ws, col):
    dim = ws.column_dimensions.get(get_column_letter(col))
    return dim.width if dim is not None and dim.width else 8.43


def row_height(ws, row):
    dim = ws.row_dimensions.get(row)
    if dim is not None and dim.height:
        return dim.height
    return ws.sheet_format.defaultRowHeight or 15


def hidden(ws, row):
    dim = ws.row_dimensions.get(row)
    return dim is not None and bool(dim.hidden)


def merge_of(ws, row, col):
    for m in ws.merged_cells.ranges:
        if m.min_row <= row <= m.max_row and m.min_col <= col <= m.max_col:
            return m
    return None


def print_area(ws):
    area = ws.print_area
    if not area:
        return None
    if isinstance(area, (list, tuple)):
        area = area[0]
    return range_boundaries(area.split("!")[-1].replace("$", ""))


def written_cells(path, index):
    """The cells the file's sheet holds a value in, as (row, col) from 1."""
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("xl/worksheets/sheet%d.xml" % (index + 1)))
    cells = []
    for c in root.iter(SHEET_NS + "c"):
        if c.find(SHEET_NS + "v") is not None or c.find(SHEET_NS + "is") is not None:
            cells.append(coordinate_to_tuple(c.get("r")))
    return cells


def check_sheet(ws, e, fail):
    ps = ws.page_setup
    if str(ps.paperSize) != "9":
        fail("paper size %r, expected A4 (9)" % ps.paperSize)
    if not (ws.sheet_properties.pageSetUpPr and ws.sheet_properties.pageSetUpPr.fitToPage):
        fail("not fitted to the page")
    if (ps.fitToWidth or 1) != 1 or (ps.fitToHeight if ps.fitToHeight is not None else 1) != 0:
        fail("fitted to %r x %r pages, expected 1 wide" % (ps.fitToWidth, ps.fitToHeight))
    orientation = "landscape" if e["landscape"] else "portrait"
    if ps.orientation != orientation:
        fail("orientation %r, expected %s" % (ps.orientation, orientation))
    titles = (ws.print_title_rows or "").replace("$", "") or None
    if titles != e["repeatRows"]:
        fail("repeated rows %r, expected %r" % (titles, e["repeatRows"]))
    area = print_area(ws)
    if area is None:
        fail("no print area")
    merged = {str(m) for m in ws.merged_cells.ranges}
    for m in e["merges"]:
        if m not in merged:
            fail("%s is not merged" % m)
    for box in e["boxed"]:
        min_col, min_row, max_col, max_row = range_boundaries(box)
        for row in range(min_row, max_row + 1):
            for col in range(min_col, max_col + 1):
                m = merge_of(ws, row, col)
                b = ws.cell(row=row, column=col).border
                sides = {"left": m is None or col == m.min_col, "right": m is None or col == m.max_col,
                         "top": m is None or row == m.min_row, "bottom": m is None or row == m.max_row}
                for side, needed in sides.items():
                    if needed and getattr(getattr(b, side), "style", None) != "thin":
                        fail("%s%d has no line on its %s (%s)" % (get_column_letter(col), row, side, box))
    for row_cells in ws.iter_rows():
        for cell in row_cells:
            if cell.value is None or isinstance(cell, openpyxl.cell.cell.MergedCell):
                continue
            where = cell.coordinate
            text = shown_text(cell.value) if isinstance(cell.value, str) else "{:,.2f}".format(cell.value)
            if isinstance(cell.value, str) and MARKER.match(text):
                outside = area is None or not (area[1] <= cell.row <= area[3] and area[0] <= cell.column <= area[2])
                if not (hidden(ws, cell.row) or outside):
                    fail("the marker %r in %s prints" % (text, where))
                continue
            if hidden(ws, cell.row):
                continue
            if cell.font.name != e["font"]:
                fail("%s in the font %r, expected %r" % (where, cell.font.name, e["font"]))
            m = merge_of(ws, cell.row, cell.column)
            cols = range(m.min_col, m.max_col + 1) if m else [cell.column]
            rows = range(m.min_row, m.max_row + 1) if m else [cell.row]
            room = sum(column_width(ws, c) for c in cols) - 0.5
            size = cell.font.sz or 11
            if isinstance(cell.value, str):
                lines = sum(max(1, math.ceil(text_width(part, size) / room)) for part in text.replace("\r", "").split("\n"))
            else:
                lines = 1 if text_width(text, size) <= room else 99  # a number does not wrap
            needed = lines * size * 1.45
            height = sum(row_height(ws, r) for r in rows)
            if needed > height:
                fail("%s needs %d lines (%.0f points), its rows hold %.0f: %r" % (where, lines, needed, height, text))


def check_merged_cells(path, book, failures):
    for index, ws in enumerate(book.worksheets):
        for row, col in written_cells(path, index):
            m = merge_of(ws, row, col)
            if m is not None and (row, col) != (m.min_row, m.min_col):
                failures.append("%s sheet %d: %s%d is written inside %s" % (path, index, get_column_letter(col), row, m))


def check_layout(path, ws, e, failures):
    check_sheet(ws, e, lambda what: failures.append("%s sheet %d: %s" % (path, e["sheet"], what)))


def main():
    return check_workbooks(check_layout, "sheets", check_merged_cells)


if __name__ == "__main__":
    sys.exit(main())
