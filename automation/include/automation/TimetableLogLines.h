#pragma once

#include "common/ReadProblem.h"
#include "common/Val.h"

#include <functional>
#include <string>

namespace automation {

// The desk's texts by number.
using TextByNumber = std::function<std::string(int)>;

// The heads that name a timetable line (sequence s, action pc) in the operation log, in the
// desk's language. Each head is made here only, whoever writes the line.
namespace log_heads {
constexpr int kSequenceActionText = 1179; // "Sequenz: %1, Aktion: %2."
constexpr int kSequenceLineText = 1180;   // "Seq: %1, Akt: %2."
constexpr int kLocoNameHeadText = 1181;   // "Seq: %1,  Akt: %2,"
} // namespace log_heads

// "Sequenz: 3, Aktion: 12.  " before the text of a loco command's line.
inline std::string sequenceActionHead(const TextByNumber &text, int s, int pc)
{
    return common::fillPlaceholders(text(log_heads::kSequenceActionText), {std::to_string(s), std::to_string(pc)}) +
           "  ";
}

// " Seq: 03, Akt: 0012." before the text of a line of the interpreter's own (random values,
// nesting depth); the text follows after one blank.
inline std::string sequenceLineHead(const TextByNumber &text, int s, int pc)
{
    return " " + common::fillPlaceholders(text(log_heads::kSequenceLineText),
                                          {common::zeroPadded(s, 2), common::zeroPadded(pc, 4)});
}

// "Seq: 03,  Akt: 0012," before the text of a loco-name command's line; the name given by a
// block or directly is logged with a blank in front of the head.
inline std::string locoNameHead(const TextByNumber &text, int s, int pc)
{
    return common::fillPlaceholders(text(log_heads::kLocoNameHeadText),
                                    {common::zeroPadded(s, 2), common::zeroPadded(pc, 4)});
}

} // namespace automation
