#pragma once

#include "schededit/EditorTexts.h"
#include "schededit/TimetableDocument.h"

#include <optional>
#include <string>
#include <vector>

namespace schededit {

// Lines first..last go to destination.. (offset destination - first).
struct CopyRange {
    int first = 1;
    int destination = 1;
    int last = kLastRow + 1;
    int offset() const { return destination - first; }
};

// The boxes of the copy dialog: which numbers become the destination sequence's number,
// whether the loco name and the title of the source's header are taken over.
struct CopyBoxes {
    bool timers = false, counters = false, flags = false, locoName = false, title = false;
};

// A refused dialog entry: the message and the field to blame.
enum class CopyField { None, Source, Destination, First, DestinationLine, Last };
struct CopyCheck {
    std::string message;
    CopyField field = CopyField::None;
    // The fields are emptied for a number out of range, kept when first is not below last.
    bool emptyField = true;
};

CopyCheck checkCopyLines(const EditorTexts &texts, int source, int destination, bool fromFile,
                         const CopyRange &range);
CopyCheck checkMoveLines(const EditorTexts &texts, const CopyRange &range);
// The text of the message box of a refused entry.
std::string copyCheckText(const EditorTexts &texts, const CopyCheck &check);

// A sequence's lines 0..1999 as copies, taken before anything is rewritten.
using SequenceSnapshot = std::vector<std::optional<TimetableAction>>;
SequenceSnapshot snapshotSequence(const TimetableDocument &doc, int sequence);

// Copies the range of the source into the destination sequence; the source's header (line 0)
// gives the loco name and title. Sets the modified flag.
void copyLines(TimetableDocument &doc, const SequenceSnapshot &source, int destination, const CopyRange &range,
               const CopyBoxes &boxes);

// Where line `line` of the destination sequence stands after a copy of the range into it
// (move: a move inside the sequence): its new line, or 0 when the copy wrote over it.
int lineAfterCopy(const CopyRange &range, bool move, int line);

// Copies or moves the range inside the sequence; jumps moves then/else lines, gotoNumbers the
// action numbers of group "G". Overlapping ranges keep every line's contents; a moved line
// keeps its serial number. Sets the modified flag.
void moveLines(TimetableDocument &doc, int sequence, const CopyRange &range, bool move, bool jumps, bool gotoNumbers);

} // namespace schededit
