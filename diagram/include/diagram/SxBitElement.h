#pragma once

#include "common/ReadProblem.h"

#include <string>
#include <string_view>

// A route's SX-bit element names its target in its state text: bit, "%", bus line, "%",
// value, one character each (3%2%1: set bit 3 of the element's address on bus line 2).
// This is the one reading of that text: the route file's reader and writer, the route
// editor's rows, dialog and printout and the desk's route steps all go through it, so
// that every program means the same bus by the same text.
namespace diagram::routefile {

struct SxBitTarget {
    int bit = 0;
    int busLine = 0;
    int value = 0;
};

enum class SxBitTextFault {
    None,           // bit, bus line and value are digits within the file's table
    BusNotDigit,    // the bus character is not a digit: bus line 1, as the editor saves it
    NotBitBusValue, // not three characters between two "%", or the bit or value not a digit
    OutOfRange,     // bit or bus line a digit outside the file's table
};

struct SxBitReading {
    SxBitTarget target;
    SxBitTextFault fault = SxBitTextFault::None;
    // Whether the text names a target at all (a valid text, or one with bus line 1 for a
    // bus character that is not a digit).
    bool usable() const { return fault == SxBitTextFault::None || fault == SxBitTextFault::BusNotDigit; }
};

SxBitReading readSxBitText(std::string_view text);

// The text of a target: the digits with "%" between them. A valid text read and formatted
// again is the same text.
std::string sxBitText(const SxBitTarget &target);

// Why a text is not a valid one, in parts (empty for a valid text) and as the English
// line of the log.
common::ReadClause sxBitTextClause(std::string_view text, const SxBitReading &reading);
std::string sxBitTextProblem(std::string_view text, const SxBitReading &reading);

} // namespace diagram::routefile
