#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target from the recorded replies of tests/fixtures/net/.

Each reply (or refusal) of a fixture becomes a seed of the JSON target, and, for every operation
of a reply target that sends its code, a seed in that target's input format: the operation's
byte, the groups' script byte (0: answers in queue order), then the replies separated by 0xFF,
a refusal starting with 0xFE. The operations and the codes each sends are read from the
target's own table (kOperations in fuzz/<target>.cpp, see fz_ReplySupport.h). Run again after
adding fixtures or operations; the seeds are committed.
"""
import glob
import hashlib
import json
import os
import re
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPLY_TARGETS = ["fz_YJSBReplies", "fz_NDSBReplies", "fz_ReportReplies"]


def operations_of(target):
    """The codes each operation of a reply target sends, in the order of its table: the entries
    of kOperations, each opening {"Name", {u"NR009", ...}, ...}."""
    with open(os.path.join(root, "fuzz", target + ".cpp"), encoding="utf-8") as f:
        source = f.read()
    start = source.index("kOperations[] = {")
    table = source[start:source.index("\n};", start)]
    entries = re.findall(r'\{"[^"]*",\s*\{([^}]*)\}', table)
    if not entries:
        sys.exit(f"make_seeds.py: no operations read from the table of {target}")
    return [re.findall(r'u"(\w+)"', codes) for codes in entries]


def replies_of(rule):
    """The replies one fixture rule gives, as (is_refusal, bytes)."""
    if isinstance(rule, list):
        out = []
        for r in rule:
            out += replies_of(r)
        return out
    if "sequence" in rule:
        return replies_of(rule["sequence"])
    if "fail" in rule:
        return [(True, rule["fail"].encode())]
    if "replyText" in rule:
        return [(False, rule["replyText"].encode())]
    if "reply" in rule:
        return [(False, json.dumps(rule["reply"], ensure_ascii=False, separators=(",", ":")).encode())]
    return []


def write(target, data):
    folder = os.path.join(root, "fuzz", "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


def main():
    operations = {target: operations_of(target) for target in REPLY_TARGETS}
    for path in sorted(glob.glob(os.path.join(root, "tests", "fixtures", "net", "*.json"))):
        with open(path, encoding="utf-8") as f:
            fixture = json.load(f)
        for code, rule in fixture.get("replies", {}).items():
            replies = replies_of(rule)
            for refused, text in replies:
                if not refused:
                    write("fz_Json", text)
            joined = b"\xff".join((b"\xfe" + t) if refused else t for refused, t in replies)
            for target, table in operations.items():
                for index, codes in enumerate(table):
                    if code in codes:
                        write(target, bytes([index, 0]) + joined)
    for seed in [b"2024-01-01", b"2024-1-1", b"2024/01/01 12:30:00", b"20240101", b"not a date"]:
        write("fz_DateText", seed)
    for seed in [b"\x05123.45", b"\x00-2147483648", b"\x04True", b"\x07" + "2024-01-01".encode(), b"\x0afkAll"]:
        write("fz_PropText", seed)
    for seed in [b"", b"O'Brien", "张三".encode(), b"a\x00b", b"'';--"]:
        write("fz_FormatSQL", seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
