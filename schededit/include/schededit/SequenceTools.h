#pragma once

#include "schededit/TimetableDocument.h"

#include <string>
#include <vector>

namespace schededit {

// The message refusing a replace range: 246 when from is not below to, 247 when a line lies
// above 1999, 0 when the range is fine.
int checkReplaceRange(int from, int to);

// In lines from..to of the sequence every p2 value equal to oldName becomes newName; the
// current loco and the sequence's header take newName. Sets the modified flag.
void replaceLoco(TimetableDocument &doc, int sequence, const std::string &oldName, const std::string &newName,
                 int from, int to);

// The header takes title as the sequence's title; an empty title changes nothing (false).
bool renameSequence(TimetableDocument &doc, int sequence, const std::string &title);

// "NN" + two blanks + the title when the sequence has a header.
std::string sequenceListEntry(const TimetableDocument &doc, int sequence);

// The first entry whose first characters equal text in either case; -1 for none or an empty text.
int completionIndex(const std::vector<std::string> &entries, const std::string &text);

} // namespace schededit
