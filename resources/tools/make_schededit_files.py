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
from make_language_files import SUFFIXES, encode, problems as table_problems, sync_files  # noqa: E402
from schededit_tables import GROUPS, MAX_NUMBER, TEXT_MAX, TEXTS  # noqa: E402

SECTION = "\u00a7"


def encodable(text):
    try:
        text.encode("cp1252")
        return True
    except UnicodeEncodeError:
        return False


def problems():
    found = table_problems(TEXTS, "Fahrplan", MAX_NUMBER, TEXT_MAX, None)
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
    sync_files(shipped_files(), check_only)

if __name__ == "__main__":
    main(sys.argv)
