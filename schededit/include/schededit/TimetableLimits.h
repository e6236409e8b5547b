#pragma once

#include "schededit/TimetableDocument.h"

#include <cstdint>

// What the timetable file (".fp3") can hold: the one table its reader checks lines
// against and the grid's cells take their limits from, so that what the editor accepts
// is read back the same. Every number field is 16 bits wide (common::TimetableRecord).
namespace schededit::limits {

struct Range {
    int64_t lo = 0;
    int64_t hi = 0;
    constexpr bool holds(int64_t v) const { return v >= lo && v <= hi; }
};

constexpr Range Sequence{1, kSequenceCount};
constexpr Range Line{0, kLineCount - 1};       // line 0 is a sequence's header
constexpr Range JumpTarget{1, kLineCount - 1}; // then and else

} // namespace schededit::limits
