#pragma once

#include "schededit/CommandCatalogue.h"
#include "schededit/TimetableDocument.h"

#include <optional>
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

// The names of the groups "A".."Z" that have one.
std::vector<std::string> groupNames(const CommandCatalogue &catalogue);
// The names of the commands "0".."Z" of the first group named groupName; nullopt when no
// group has that name.
std::optional<std::vector<std::string>> commandNames(const CommandCatalogue &catalogue, const std::string &groupName);
// From line `from` in steps of step (+1 or -1) within 1..1999, the first line of the sequence
// whose action has exactly these group and command names; 0 for none.
int findCommandLine(const TimetableDocument &doc, int sequence, const std::string &group, const std::string &command,
                    int from, int step);

// The first entry whose first characters equal text in either case; -1 for none or an empty text.
int completionIndex(const std::vector<std::string> &entries, const std::string &text);

} // namespace schededit
