#!/usr/bin/env python3
"""Writes the shipped language files into resources/ (code page 1252, CR LF).

Program files: "<number>,<text>" per line. Settings-dialog files: the number right-aligned
in columns 1-3, a blank in column 4, the text from column 5.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from opsdesk_texts import OPSDESK  # noqa: E402
from setup_texts import SETUP  # noqa: E402

RESOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SUFFIXES = ["DE", "EN", "IT", "FR"]


def check(table, name, max_number):
    numbers = [row[0] for row in table]
    if len(numbers) != len(set(numbers)):
        sys.exit(f"{name}: a number appears twice")
    for row in table:
        if len(row) != 5 or not 0 <= row[0] <= max_number:
            sys.exit(f"{name}: bad row {row!r}")


def write(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp1252"))


def main():
    check(OPSDESK, "opsdesk", 1001)
    check(SETUP, "Setup", 300)
    for i, suffix in enumerate(SUFFIXES):
        write(os.path.join(RESOURCES, f"opsdesk_V4.Lang_{suffix}"),
              [f"{row[0]},{row[1 + i]}" for row in OPSDESK])
        write(os.path.join(RESOURCES, f"Setup_V4.Lang_{suffix}"),
              [f"{row[0]:>3} {row[1 + i]}" for row in SETUP])


if __name__ == "__main__":
    main()
