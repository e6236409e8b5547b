/*
 * Copies or moves a range of timetable lines, within one sequence or from a snapshot into another,
 * and checks the range beforehand. The check functions only build a message and name the field at
 * fault; the copying functions skip targets outside the sequence. Both copying functions read from
 * a SequenceSnapshot, so lines they remove or overwrite in the document can still be read.
 * lineAfterCopy works out where a line ended up, for callers that remember line numbers.
 */
#include "schededit/LineCopy.h"

#include "schededit/TimetableGrid.h"

#include "CommandTable.h"

namespace schededit {

namespace {

bool isLine(int line)
{
    return line >= 1 && line <= kLastRow + 1;
}

// "<text n><value>" + the range text + "<upper>  )".
std::string outside(const EditorTexts &texts, int n, int value, int upper)
{
    return texts.text(n) + std::to_string(value) + texts.text(180) + "\n" + texts.text(181) + std::to_string(upper)
        + "  )";
}

// The three tests do not exclude each other and a later one replaces the result of an earlier one,
// so with several bad numbers the message is about the last line before the destination, and the
// destination before the first.
CopyCheck checkRange(const EditorTexts &texts, const CopyRange &range)
{
    const int lastLine = kLastRow + 1;
    CopyCheck check;
    if (!isLine(range.first))
        check = {outside(texts, 186, range.first, lastLine), CopyField::First};
    if (!isLine(range.destination))
        check = {outside(texts, 187, range.destination, lastLine), CopyField::DestinationLine};
    if (!isLine(range.last))
        check = {outside(texts, 188, range.last, lastLine), CopyField::Last};
    return check;
}

// Overwrites the sequence and line the action brought along, because a copied action still carries
// those of its source. The action has to be appended before it is indexed, as the index takes the
// stored object and not the local one.
TimetableAction &place(TimetableDocument &doc, TimetableAction action, int sequence, int line)
{
    action.sequence = int16_t(sequence);
    action.line = int16_t(line);
    TimetableAction &added = doc.append(std::move(action));
    doc.index(sequence, line, added);
    return added;
}

void moveJumps(TimetableAction &action, int offset)
{
    if (offset == 0 || action.thenLine <= 0)
        return;
    action.thenLine = int16_t(action.thenLine + offset);
    // An else line of 0 means "no jump" and stays so.
    if (action.elseLine > 0)
        action.elseLine = int16_t(action.elseLine + offset);
}

// What a parameter holds, named by the built-in German label of its command: the labels
// in a line are those of the language the line was written in.
std::string builtInLabel(const TimetableAction &a, int parameter)
{
    if (const table::CommandRow *row = table::findCommandRow(a.letters.group, a.letters.command)) {
        const char *label = parameter == 1 ? row->p1.label : parameter == 2 ? row->p2.label : row->p3.label;
        return label ? label : "";
    }
    return parameter == 1 ? a.label1 : parameter == 2 ? a.label2 : a.label3;
}

} // namespace

// A later finding replaces an earlier one, so a bad line range is reported ahead of a bad sequence
// number. Equal source and destination numbers are allowed when the source comes from a file,
// since it is then another timetable.
CopyCheck checkCopyLines(const EditorTexts &texts, int source, int destination, bool fromFile, const CopyRange &range)
{
    CopyCheck check;
    if (source < 1 || source > kSequenceCount)
        check = {outside(texts, 182, source, kSequenceCount), CopyField::Source};
    if (destination < 1 || destination > kSequenceCount)
        check = {outside(texts, 183, destination, kSequenceCount), CopyField::Destination};
    if (!fromFile && source == destination)
        check = {texts.text(184) + "\n" + texts.text(185), CopyField::Destination};
    if (CopyCheck lines = checkRange(texts, range); lines.field != CopyField::None)
        check = lines;
    return check;
}

CopyCheck checkMoveLines(const EditorTexts &texts, const CopyRange &range)
{
    CopyCheck check = checkRange(texts, range);
    if (range.first >= range.last)
        check = {"'von Aktion' ist größer oder gleich 'bis Aktion'      ", CopyField::First, false};
    return check;
}

std::string copyCheckText(const EditorTexts &texts, const CopyCheck &check)
{
    return texts.text(190) + check.message + "    ";
}

// Holds the actions by value, indexed by line number with the header at 0; an empty entry is a
// line without an action.
SequenceSnapshot snapshotSequence(const TimetableDocument &doc, int sequence)
{
    SequenceSnapshot lines(kLineCount);
    for (int i = 0; i < kLineCount; ++i)
        if (const TimetableAction *a = doc.at(sequence, i))
            lines[size_t(i)] = *a;
    return lines;
}

// The range should have passed checkCopyLines: the loop bounds i against the snapshot only from
// above.
void copyLines(TimetableDocument &doc, const SequenceSnapshot &source, int destination, const CopyRange &range,
               const CopyBoxes &boxes)
{
    const int offset = range.offset();
    const TimetableAction *destHeader = doc.at(destination, 0);
    // Taken as a string of its own before the loop, as the header's name may be replaced further
    // down.
    const std::string destLoco = destHeader ? destHeader->groupName : std::string();
    for (int i = range.first; i <= range.last && i < int(source.size()); ++i) {
        const int to = i + offset;
        if (!isLine(to))
            continue;
        // The target is emptied before the source is looked at, so an empty source line leaves an
        // empty line behind.
        doc.remove(destination, to);
        if (!source[size_t(i)])
            continue;
        TimetableAction copy = *source[size_t(i)];
        moveJumps(copy, offset);
        // Timers, counters and flags are addressed by sequence number in value1, so with the
        // matching box set they are pointed at the destination sequence.
        const std::string l1 = builtInLabel(copy, 1);
        if ((l1 == "Tmr" && boxes.timers) || (l1 == "Zlr" && boxes.counters) || (l1 == "Flg" && boxes.flags))
            copy.value1 = std::to_string(destination);
        else if (l1 == "Akt" && offset > 0)
            copy.value1 = std::to_string(cellValue(copy.value1) + offset);
        if (builtInLabel(copy, 2) == "Lok" && !boxes.locoName)
            copy.value2 = destLoco;
        place(doc, std::move(copy), destination, to);
    }
    if (!source.empty() && source[0]) {
        if (boxes.locoName)
            doc.header(destination).groupName = source[0]->groupName;
        if (boxes.title)
            if (TimetableAction *h = doc.at(destination, 0))
                h->commandName = source[0]->commandName;
    }
    doc.modified = true;
}

int lineAfterCopy(const CopyRange &range, bool move, int line)
{
    const int offset = range.offset();
    const bool inSource = line >= range.first && line <= range.last;
    if (move && inSource && isLine(line + offset))
        return line + offset;
    const bool written = line - offset >= range.first && line - offset <= range.last && isLine(line - offset);
    return written ? 0 : line;
}

void moveLines(TimetableDocument &doc, int sequence, const CopyRange &range, bool move, bool jumps, bool gotoNumbers)
{
    const int offset = range.offset();
    const SequenceSnapshot source = snapshotSequence(doc, sequence);
    if (move)
        for (int i = range.first; i <= range.last; ++i)
            if (isLine(i + offset))
                doc.remove(sequence, i);
    for (int i = range.first; i <= range.last; ++i) {
        const int to = i + offset;
        if (!isLine(to) || !isLine(i))
            continue;
        doc.remove(sequence, to);
        if (!source[size_t(i)])
            continue;
        TimetableAction copy = *source[size_t(i)];
        if (jumps)
            moveJumps(copy, offset);
        const int64_t target = cellValue(copy.value1);
        if (gotoNumbers && copy.letters.group == 'G' && offset != 0 && target > 0)
            copy.value1 = std::to_string(target + offset);
        const uint64_t serial = copy.serial;
        TimetableAction &placed = place(doc, std::move(copy), sequence, to);
        // A moved line is the same line in another place; a copy is a line of its own.
        if (move)
            placed.serial = serial;
    }
    doc.modified = true;
}

} // namespace schededit
