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
from schededit_commands import LABELS, NAMES, PROMPTS  # noqa: E402
import re  # noqa: E402

SECTION = "\u00a7"
LANGUAGE_COLUMN = {"EN": 0, "IT": 1, "FR": 2}
# Cells of a command row (see schededit/include/schededit/CommandCatalogue.h).
NAME, PROMPT1, KEY, LABEL1, PROMPT2, LABEL2, PROMPT3, LABEL3 = 1, 2, 3, 4, 8, 9, 11, 12
OBJECT_CAPACITY = 800
TABLE_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "schededit", "src", "CommandTable.cpp")


def built_in_commands():
    """The command rows of the program's built-in German table: code, name and, per
    parameter, (label, prompt number) or None."""
    with open(TABLE_SOURCE, encoding="utf-8") as f:
        source = f.read()
    rows = []
    pattern = re.compile(r'\{"([A-Z0-9]{2})", \d+, "([^"]*)", \d+, (\{[^}]*\}), (\{[^}]*\}), (\{[^}]*\})')
    for m in pattern.finditer(source):
        params = []
        for p in m.groups()[2:]:
            fields = [x.strip() for x in p.strip("{}").split(",")] if p != "{}" else []
            params.append((fields[0].strip('"'), int(fields[-1])) if fields else None)
        rows.append((m.group(1), m.group(2), params))
    return rows


def encodable(text):
    try:
        text.encode("cp1252")
        return True
    except UnicodeEncodeError:
        return False


def command_name(code, suffix):
    """The translated name, holding its command letter (appended where the words lack it)."""
    name = NAMES[code][LANGUAGE_COLUMN[suffix]]
    letter = code[1]
    if name.endswith(" " + letter) and key_position(letter, name[:-2]):
        name = name[:-2]
    if key_position(letter, name) == 0:
        name = f"{name} {letter}"
    return name


def command_problems():
    found = []
    commands = built_in_commands()
    if len(commands) != 136:
        found.append(f"{TABLE_SOURCE}: {len(commands)} command rows read, 136 expected")
    for code, _, params in commands:
        if code not in NAMES:
            found.append(f"command {code}: no translated name")
        for param in params:
            if param and param[0] not in LABELS:
                found.append(f"command {code}: label {param[0]!r} has no translation")
            if param and param[1] not in PROMPTS:
                found.append(f"command {code}: prompt {param[1]} has no translation")
    texts = [t for row in NAMES.values() for t in row] + [t for row in LABELS.values() for t in row]
    for text in texts:
        if "," in text or SECTION in text or not encodable(text) or not text.strip():
            found.append(f"command text {text!r}: cannot go into a timetable file")
    for number, row in PROMPTS.items():
        for text in row:
            if SECTION in text or "\r" in text or "\n" in text or not encodable(text):
                found.append(f"prompt {number}: {text!r} cannot be written")
    return found


def problems():
    found = table_problems(TEXTS, "Fahrplan", MAX_NUMBER, TEXT_MAX, None)
    found += command_problems()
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
    if suffix not in LANGUAGE_COLUMN:
        return lines
    column = LANGUAGE_COLUMN[suffix]
    for code, _, params in built_in_commands():
        g, c = ord(code[0]), ord(code[1])
        name = command_name(code, suffix)

        def cell(field, text):
            lines.append(f"{g}{SECTION}{c}{SECTION}{field}{SECTION} {text}")
        cell(NAME, name)
        cell(KEY, key_position(code[1], name))
        for param, (prompt_field, label_field) in zip(params, ((PROMPT1, LABEL1), (PROMPT2, LABEL2), (PROMPT3, LABEL3))):
            if not param:
                continue
            label, prompt = param
            cell(prompt_field, PROMPTS[prompt][column].replace("{cap}", str(OBJECT_CAPACITY)))
            cell(label_field, LABELS[label][column])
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
