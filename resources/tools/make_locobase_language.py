#!/usr/bin/env python3
"""Writes the loco database program's language files "RorOD_V4.Lang_DE/EN/IT/FR" and its
decoder-programming files "RorOD_Prog_V4.Lang_DE/EN/IT/FR" into resources/ (code page 1252, CR LF). Each line is the number as three digits, ", " and the
text, since the program reads the text from the sixth character of the line.

With --check nothing is written: the run fails when a shipped file differs from the table.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from locobase_language_table import TEXTS as FORM_TEXTS  # noqa: E402
from locobase_tools_table import TEXTS as TOOLS_TEXTS  # noqa: E402
from locobase_programming_table import PROG_TEXTS, UI_TEXTS  # noqa: E402
from make_language_files import SUFFIXES, sync_files  # noqa: E402
from language_damage_table import rows as language_damage_rows  # noqa: E402

# Numbers the program keeps: its texts 0..599 and 1450..1469, the lists 600..630, 680..690,
# 700..730, 800..830.
VALID = (set(range(0, 600)) | set(range(600, 631)) | set(range(680, 691)) | set(range(700, 731))
         | set(range(800, 831)) | set(range(1450, 1470)))
# A damaged copy of a language file in the data folder: texts from 1450 on.
TEXTS = FORM_TEXTS + TOOLS_TEXTS + UI_TEXTS + language_damage_rows(1450)
# The programming file's entries 0..1100.
PROG_VALID = set(range(0, 1101))


def problems():
    return table_problems(TEXTS, VALID) + table_problems(PROG_TEXTS, PROG_VALID)


def table_problems(texts, valid):
    found = []
    seen = set()
    for row in texts:
        if len(row) != 5 or row[0] not in valid:
            found.append(f"bad row {row!r}")
            continue
        if row[0] in seen:
            found.append(f"number {row[0]} appears twice")
        seen.add(row[0])
        for suffix, text in zip(SUFFIXES, row[1:]):
            if not text.strip() or "\r" in text or "\n" in text:
                found.append(f"{row[0]} {suffix}: empty text or line break")
            try:
                text.encode("cp1252")
            except UnicodeEncodeError:
                found.append(f"{row[0]} {suffix}: not in code page 1252")
    return found


def files():
    for i, suffix in enumerate(SUFFIXES):
        # The text starts at a line's sixth character: numbers of four digits take no blank.
        lines = [f"{n:03d}, {row[1 + i]}" if n < 1000 else f"{n},{row[1 + i]}" for row in sorted(TEXTS) for n in [row[0]]]
        yield f"RorOD_V4.Lang_{suffix}", "".join(line + "\r\n" for line in lines).encode("cp1252")
        # The text starts at a line's sixth character: numbers of four digits take no blank.
        lines = [f"{n:03d}, {row[1 + i]}" if n < 1000 else f"{n},{row[1 + i]}" for row in sorted(PROG_TEXTS) for n in [row[0]]]
        yield f"RorOD_Prog_V4.Lang_{suffix}", "".join(line + "\r\n" for line in lines).encode("cp1252")


def main(argv):
    check_only = argv[1:] == ["--check"]
    if argv[1:] and not check_only:
        sys.exit("usage: make_locobase_language.py [--check]")
    found = problems()
    if found:
        sys.exit("\n".join(found))
    sync_files(files(), check_only)


if __name__ == "__main__":
    main(sys.argv)
