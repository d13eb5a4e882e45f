"""What the workbook checks share: the expectations file named on the command line read, each
workbook it names opened once, an expectation of a sheet the workbook lacks reported, and every
mismatch printed after the checks with a count of what was checked.
"""
import json
import re
import sys

import openpyxl


def shown_text(value):
    """A text as a spreadsheet program shows it: the workbook format's escapes of control
    characters ("_x000D_" for a carriage return) undone, which openpyxl keeps. Anything else
    comes back as it is."""
    if not isinstance(value, str):
        return value
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), value)


def check_workbooks(check, checked, opened=None):
    """Calls check(path, sheet, e, failures) for each expectation e of the file named on the
    command line whose workbook has the sheet e["sheet"], after opened(path, book, failures) on
    each workbook as it is first opened; a check appends a line to failures for each mismatch.
    Prints the mismatches and "N <checked> checked in M workbooks, K mismatches"; answers the
    exit code, 0 when all hold, 1 otherwise."""
    with open(sys.argv[1], encoding="utf-8") as f:
        expectations = json.load(f)
    books = {}
    failures = []
    for e in expectations:
        path = e["file"]
        if path not in books:
            books[path] = openpyxl.load_workbook(path)
            if opened is not None:
                opened(path, books[path], failures)
        book = books[path]
        if e["sheet"] >= len(book.worksheets):
            failures.append("%s sheet %d: no such sheet" % (path, e["sheet"]))
            continue
        check(path, book.worksheets[e["sheet"]], e, failures)
    for line in failures:
        print(line)
    print("%d %s checked in %d workbooks, %d mismatches" % (len(expectations), checked, len(books), len(failures)))
    return 1 if failures else 0
