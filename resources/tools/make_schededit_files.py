#!/usr/bin/env python3
"""Writes the timetable editor's shipped files into resources/ (code page 1252, CR LF).

"Fahrplan_V4.Lang_XX": "<number>, <text>" per line (the reader skips the character after
the comma). "Kommandos_V4.Lang_XX": the command-text overlays, one cell per line as
"<group code>§<command code>§<field>§ <text>".

With --check nothing is written: the run fails when a shipped file differs from what the
tables give, or when a table breaks a rule of its reader.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from schededit_tables import GROUPS, MAX_NUMBER, TEXT_MAX, TEXTS  # noqa: E402

RESOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SUFFIXES = ["DE", "EN", "IT", "FR"]
SECTION = "\u00a7"


def encodable(text):
    try:
        text.encode("cp1252")
        return True
    except UnicodeEncodeError:
        return False


def problems():
    found = []
    numbers = set()
    for row in TEXTS:
        if len(row) != 5 or not isinstance(row[0], int) or not 1 <= row[0] <= MAX_NUMBER:
            found.append(f"bad row {row!r}")
            continue
        if row[0] in numbers:
            found.append(f"text {row[0]} appears twice")
        numbers.add(row[0])
        for suffix, text in zip(SUFFIXES, row[1:]):
            where = f"text {row[0]} {suffix}"
            if not isinstance(text, str) or not text.strip():
                found.append(f"{where}: empty")
            elif "\r" in text or "\n" in text:
                found.append(f"{where}: line break")
            elif len(text) > TEXT_MAX:
                found.append(f"{where}: longer than {TEXT_MAX} characters")
            elif not encodable(text):
                found.append(f"{where}: not in code page 1252")
    for suffix, groups in GROUPS.items():
        if sorted(g[0] for g in groups) != [chr(c) for c in range(65, 91)]:
            found.append(f"overlay {suffix}: not one row per group A..Z")
        for letter, name, description in groups:
            where = f"overlay {suffix} {letter}"
            if "," in name:
                found.append(f"{where}: a group name goes into the timetable file and holds no comma")
            for text in (name, description):
                if SECTION in text or "\r" in text or "\n" in text or not encodable(text) or not text.strip():
                    found.append(f"{where}: {text!r} cannot be written")
    return found


def key_position(letter, name):
    """The 1-based position of the group letter in the name, any case; 0 when absent."""
    return name.lower().find(letter.lower()) + 1


def overlay_lines(suffix):
    lines = [f"; Kommandos_V4.Lang_{suffix}: command texts, one cell per line",
             "; group code" + SECTION + "command code" + SECTION + "field" + SECTION + " text"]
    for letter, name, description in GROUPS.get(suffix, []):
        if key_position(letter, name) == 0:
            name = f"{name} {letter}"
        code = ord(letter)
        lines.append(f"{code}{SECTION}0{SECTION}0{SECTION} {name}")
        lines.append(f"{code}{SECTION}0{SECTION}1{SECTION} {key_position(letter, name)}")
        lines.append(f"{code}{SECTION}0{SECTION}2{SECTION} {description}")
    return lines


def encode(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp1252")


def shipped_files():
    files = []
    for i, suffix in enumerate(SUFFIXES):
        files.append((f"Fahrplan_V4.Lang_{suffix}", encode(f"{row[0]}, {row[1 + i]}" for row in TEXTS)))
        files.append((f"Kommandos_V4.Lang_{suffix}", encode(overlay_lines(suffix))))
    return files


def main(argv):
    check_only = argv[1:] == ["--check"]
    if argv[1:] and not check_only:
        sys.exit("usage: make_schededit_files.py [--check]")
    found = problems()
    if found:
        sys.exit("\n".join(found))
    stale = []
    for name, data in shipped_files():
        path = os.path.join(RESOURCES, name)
        if check_only:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            tmp = path + ".tmp"
            with open(tmp, "wb") as f:
                f.write(data)
            os.replace(tmp, path)
    if stale:
        sys.exit("not generated from the current tables: " + ", ".join(stale))


if __name__ == "__main__":
    main(sys.argv)
