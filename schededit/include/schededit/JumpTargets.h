#pragma once

#include "schededit/TimetableDocument.h"

#include <string>
#include <vector>

namespace schededit {

// A line whose jump points at the changed place: 'J' its then line, 'N' its else line,
// 'G' the action number of its group "G" command.
struct JumpReference {
    int line = 0;
    char kind = 'J';
    bool operator==(const JumpReference &) const = default;
};

// The lines of the sequence (skipLine left out) holding a reference at or behind place
// that a shift by delta would carry outside 1..1999, in ascending order.
std::vector<int> jumpsLeavingRange(const TimetableDocument &doc, int sequence, int place, int delta,
                                   int skipLine = 0);

// The lines whose jumps point at place, first matching rule per line: then line, else line,
// or a later group "G" line jumping to place or behind it.
std::vector<JumpReference> jumpsToPlace(const TimetableDocument &doc, int sequence, int place);

// Adds delta to every then line, else line and group "G" action number of the sequence
// that is place or more; each reference moves once and no other field changes.
void RenumberJumpTargets(TimetableDocument &doc, int sequence, int place, int delta);

} // namespace schededit
