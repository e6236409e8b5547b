/*
 * Works on a timetable document and a command catalogue without any window: it checks row ranges,
 * replaces a loco, titles sequences, lists groups and commands, and searches rows or entries. The
 * functions keep no state between calls. Changes go straight into the document passed in, which is
 * then marked modified.
 */
#include "schededit/SequenceTools.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace schededit {

// Returns 0 for a usable range, otherwise 246 or 247. The order is tested first, so equal ends
// such as 5 to 5 give 246 whatever their height.
int checkReplaceRange(int from, int to)
{
    if (from >= to)
        return 246;
    if (from > kLastRow + 1 || to > kLastRow + 1)
        return 247;
    return 0;
}

void replaceLoco(TimetableDocument &doc, int sequence, const std::string &oldName, const std::string &newName,
                 int from, int to)
{
    // Row 0 is the header, so the scan starts at 1 even for a smaller start. Both ends are
    // included.
    for (int i = std::max(from, 1); i <= to && i <= kLastRow + 1; ++i)
        if (TimetableAction *a = doc.at(sequence, i); a && a->value2 == oldName)
            a->value2 = newName;
    // The new loco is set here even if no row held the old one; header() makes a missing header.
    doc.currentLocoName = newName;
    doc.header(sequence).groupName = newName;
    doc.sequence(sequence).locoName = newName;
    doc.modified = true;
}

bool renameSequence(TimetableDocument &doc, int sequence, const std::string &title)
{
    if (title.empty())
        return false;
    doc.header(sequence).commandName = title;
    doc.modified = true;
    return true;
}

std::string sequenceListEntry(const TimetableDocument &doc, int sequence)
{
    char number[16];
    std::snprintf(number, sizeof number, "%02d", sequence);
    const TimetableAction *h = doc.at(sequence, 0);
    return h ? std::string(number) + "  " + h->commandName : std::string(number);
}

std::vector<std::string> groupNames(const CommandCatalogue &catalogue)
{
    std::vector<std::string> names;
    for (char g = 'A'; g <= 'Z'; ++g)
        if (catalogue.groupExists(g))
            names.push_back(catalogue.cell(g, 0, CommandCatalogue::GroupName));
    return names;
}

// An unknown or empty group name gives nullopt, while a known group without commands gives an
// empty list.
std::optional<std::vector<std::string>> commandNames(const CommandCatalogue &catalogue, const std::string &groupName)
{
    for (char g = 'A'; g <= 'Z'; ++g) {
        if (groupName.empty() || catalogue.cell(g, 0, CommandCatalogue::GroupName) != groupName)
            continue;
        std::vector<std::string> names;
        for (char c = '0'; c <= 'Z'; ++c)
            if (catalogue.commandExists(g, c))
                names.push_back(catalogue.cell(g, c, CommandCatalogue::Name));
        return names;
    }
    return std::nullopt;
}

// The sign of step sets the direction: from 5 with step -1 tests 5, 4, 3, 2, 1. The result 0 means
// not found, since row 0 is never searched.
int findCommandLine(const TimetableDocument &doc, int sequence, const std::string &group, const std::string &command,
                    int from, int step)
{
    for (int i = from; i >= 1 && i <= kLastRow + 1; i += step)
        if (const TimetableAction *a = doc.at(sequence, i); a && a->groupName == group && a->commandName == command)
            return i;
    return 0;
}

int completionIndex(const std::vector<std::string> &entries, const std::string &text)
{
    if (text.empty())
        return -1;
    auto upper = [](std::string s) {
        for (char &c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    // Only as many characters as were typed are compared, without regard to case, so "ab" finds
    // "Abc". The first match wins.
    const std::string wanted = upper(text);
    for (size_t i = 0; i < entries.size(); ++i)
        if (upper(entries[i].substr(0, wanted.size())) == wanted)
            return int(i);
    return -1;
}

} // namespace schededit
