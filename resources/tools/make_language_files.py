#!/usr/bin/env python3
"""Writes the shipped language files into resources/ (code page 1252, CR LF).

Program files: "<number>,<text>" per line. Settings-dialog files: the number right-aligned
in columns 1-3, a blank in column 4, the text from column 5. Help-text files
"KALVORA.htx": one text per line, no numbers.

With --check nothing is written: the run fails when a shipped file differs from what the
tables give, so a table edited without regenerating is caught.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from opsdesk_texts import OPSDESK  # noqa: E402
from setup_texts import SETUP  # noqa: E402
from kalvora_htx import LINES as HTX_LINES, MAX_LINE as HTX_MAX_LINE  # noqa: E402

# Every other program ships its own table in "<program>_texts.py" as TEXTS (rows as in
# OPSDESK), with MAX_NUMBER, the highest text number its reader keeps. Found by name, so a
# new program only adds its file.
TOOLS_DIR = os.path.dirname(os.path.abspath(__file__))


def program_tables():
    """(program, rows, highest number) of every program's text table."""
    tables = [("opsdesk", OPSDESK, 1499)]
    for entry in sorted(os.listdir(TOOLS_DIR)):
        if not entry.endswith("_texts.py") or entry in ("opsdesk_texts.py", "setup_texts.py"):
            continue
        module = __import__(entry[:-3])
        tables.append((entry[: -len("_texts.py")], module.TEXTS, module.MAX_NUMBER))
    return tables

RESOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SUFFIXES = ["DE", "EN", "IT", "FR"]

# The readers keep at most this many characters of a text.
PROGRAM_TEXT_MAX = 500
SETUP_TEXT_MAX = 200
# Program texts above this number are trimmed when they are read.
FIRST_TRIMMED_NUMBER = 801


def problems(table, name, max_number, text_max, trimmed_from):
    """Every reason why a table cannot be written as its readers expect, one text each."""
    found = []
    numbers = set()
    for row in table:
        if len(row) != 1 + len(SUFFIXES) or not isinstance(row[0], int) or not 0 <= row[0] <= max_number:
            found.append(f"{name}: bad row {row!r}")
            continue
        number = row[0]
        if number in numbers:
            found.append(f"{name}: number {number} appears twice")
        numbers.add(number)
        for suffix, text in zip(SUFFIXES, row[1:]):
            where = f"{name} {number} {suffix}"
            if not isinstance(text, str) or text.strip() == "":
                found.append(f"{where}: empty text")
                continue
            if "\r" in text or "\n" in text:
                found.append(f"{where}: line break inside the text")
            if len(text) > text_max:
                found.append(f"{where}: longer than {text_max} characters")
            if trimmed_from is not None and number >= trimmed_from and text != text.strip():
                found.append(f"{where}: blanks at either end are lost when the text is read")
            for ch in text:
                try:
                    ch.encode("cp1252")
                except UnicodeEncodeError:
                    found.append(f"{where}: character U+{ord(ch):04X} has no code in code page 1252")
    return found


def encode(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp1252")


def shipped_files():
    """File name and bytes of every shipped language file."""
    files = []
    for i, suffix in enumerate(SUFFIXES):
        for program, rows, _ in program_tables():
            files.append((f"{program}_V4.Lang_{suffix}", encode(f"{row[0]},{row[1 + i]}" for row in rows)))
        files.append((f"Setup_V4.Lang_{suffix}", encode(f"{row[0]:>3} {row[1 + i]}" for row in SETUP)))
        files.append((htx_file_name(suffix), encode(htx_lines(i))))
    return files


def htx_file_name(suffix):
    """The help-text file of a language: German beside the language files, the others in a folder each."""
    return "KALVORA.htx" if suffix == "DE" else f"{suffix}/KALVORA.htx"


def htx_lines(language):
    """The lines of the help-text file of one language (0-based column), empty where the table has none."""
    by_line = {row[0]: row[1 + language] for row in HTX_LINES}
    return [by_line.get(n, "") for n in range(1, max(by_line) + 1)]


def htx_problems():
    """Every reason why the help-text table cannot be written as the reader expects: the
    rules of a program table, with line numbers from 1."""
    found = problems(HTX_LINES, "KALVORA.htx", HTX_MAX_LINE, PROGRAM_TEXT_MAX, None)
    found += [f"KALVORA.htx: bad row {row!r}" for row in HTX_LINES if row and row[0] == 0]
    if not HTX_LINES:
        found.append("KALVORA.htx: no lines")
    return found


def main(argv):
    check_only = argv[1:] == ["--check"]
    if argv[1:] and not check_only:
        sys.exit("usage: make_language_files.py [--check]")
    found = problems(SETUP, "Setup", 300, SETUP_TEXT_MAX, None)
    for program, rows, max_number in program_tables():
        found += problems(rows, program, max_number, PROGRAM_TEXT_MAX, FIRST_TRIMMED_NUMBER)
    found += htx_problems()
    if found:
        sys.exit("\n".join(found))
    sync_files(shipped_files(), check_only)


def sync_files(files, check_only):
    """Writes each (name, bytes) into resources/, or with check_only fails when one differs."""
    stale = []
    for name, data in files:
        path = os.path.join(RESOURCES, name)
        if check_only:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            # Replace each file whole, so an interrupted run never leaves half a file.
            os.makedirs(os.path.dirname(path), exist_ok=True)
            tmp = path + ".tmp"
            with open(tmp, "wb") as f:
                f.write(data)
            os.replace(tmp, path)
    if stale:
        sys.exit("not generated from the current tables: " + ", ".join(stale))


if __name__ == "__main__":
    main(sys.argv)
