/*
 * Keeps the command texts and numbers as strings in one sparse map, where a missing entry reads as
 * empty text. BuildCommandCatalogue empties the map and refills it from the static tables, so
 * applyOverlay, which replaces single cells from a text file, has to run after it. Numbers are
 * parsed from the cell text at each read. buildIdTable takes a snapshot by command id, which later
 * cell changes do not reach.
 */
#include "schededit/CommandCatalogue.h"

#include "automation/Timetable.h"

#include "CommandTable.h"
#include "TextCut.h"
#include "common/Cp1252.h"
#include "common/TextLines.h"
#include "common/Val.h"

namespace schededit {

namespace {

// Gives cell() something that outlives the call to refer to when there is no entry.
const std::string kEmpty;

// Prompt numbers count from 1, so number 5 reads row 4; a number outside 1..80 gives no prompt.
// The row's number goes between its two text halves, with kCapacity standing for the capacity
// passed in and 0 for no number at all.
std::string promptText(int number, int capacity)
{
    if (number < 1 || number > 80)
        return {};
    const table::PromptRow &row = table::kPromptRows[number - 1];
    std::string text = row.before;
    if (row.number == table::kCapacity)
        text += std::to_string(capacity);
    else if (row.number != 0)
        text += std::to_string(row.number);
    return text + row.after;
}

// The overlay cells whose texts end up in the fields of a timetable file, which has no
// quoting: a "," there would split the field.
bool reachesTimetableFile(int command, int field)
{
    // Command 0 addresses the group itself, not one of its commands.
    if (command == 0)
        return field == CommandCatalogue::GroupName;
    return field == CommandCatalogue::Name || field == CommandCatalogue::Label1 ||
           field == CommandCatalogue::Label2 || field == CommandCatalogue::Label3;
}

} // namespace

bool CommandCatalogue::inTable(int group, int command, int field)
{
    return group >= 0 && group <= 255 && command >= 0 && command <= 255 && field >= 0 && field < kFieldCount;
}

// Packs the three indexes into one number, e.g. group 'A' (65) and command '0' (48) give 16688 *
// kFieldCount + field. Keys are unique only for indexes that passed inTable; a larger field would
// run into the next command's cells.
uint32_t CommandCatalogue::keyOf(int group, int command, int field)
{
    return (static_cast<uint32_t>(group) * 256u + static_cast<uint32_t>(command)) * kFieldCount +
           static_cast<uint32_t>(field);
}

// The reference points into the map, so it must not be kept across a setCell or a rebuild.
const std::string &CommandCatalogue::cell(int group, int command, int field) const
{
    if (!inTable(group, command, field))
        return kEmpty;
    auto it = m_cells.find(keyOf(group, command, field));
    return it == m_cells.end() ? kEmpty : it->second;
}

int64_t CommandCatalogue::number(int group, int command, int field) const
{
    return common::Val(cell(group, command, field));
}

void CommandCatalogue::setCell(int group, int command, int field, std::string text)
{
    if (!inTable(group, command, field))
        return;
    // Empty text is never stored: setting it removes the entry, so an overlay line with an empty
    // text deletes a built-in one.
    if (text.empty())
        m_cells.erase(keyOf(group, command, field));
    else
        m_cells[keyOf(group, command, field)] = std::move(text);
}

void CommandCatalogue::BuildCommandCatalogue(int capacity)
{
    m_cells.clear();
    const std::string capacityText = std::to_string(capacity);
    for (const auto &g : table::kGroupRows) {
        setCell(g.letter, 0, GroupName, g.name);
        setCell(g.letter, 0, GroupKey, std::to_string(g.key));
        setCell(g.letter, 0, GroupDescription, g.description);
    }
    auto highest = [&](const char *text) { return text == table::kCapacityText ? capacityText : std::string(text); };
    for (const auto &c : table::kCommandRows) {
        const int g = c.code[0];
        const int k = c.code[1];
        setCell(g, k, Name, c.name);
        setCell(g, k, Key, std::to_string(c.key));
        // A parameter without a label is absent, and none of its cells are set.
        if (c.p1.label) {
            setCell(g, k, Prompt1, promptText(c.p1.prompt, capacity));
            setCell(g, k, Label1, c.p1.label);
            setCell(g, k, Lowest1, c.p1.lowest);
            setCell(g, k, Highest1, highest(c.p1.highest));
        }
        if (c.p2.label) {
            setCell(g, k, Prompt2, promptText(c.p2.prompt, capacity));
            setCell(g, k, Label2, c.p2.label);
            // Parameter 2 carries the kind of its value list where parameters 1 and 3 carry
            // limits.
            if (c.p2.valueKind != 0)
                setCell(g, k, ValueKind2, std::to_string(c.p2.valueKind));
        }
        if (c.p3.label) {
            setCell(g, k, Prompt3, promptText(c.p3.prompt, capacity));
            setCell(g, k, Label3, c.p3.label);
            setCell(g, k, Lowest3, c.p3.lowest);
            setCell(g, k, Highest3, highest(c.p3.highest));
        }
        if (c.optional)
            setCell(g, k, Optional, "1");
        if (c.thenElse)
            setCell(g, k, ThenElse, "1");
        setCell(g, k, Id, std::to_string(c.id));
        setCell(g, k, Mask, std::to_string(c.mask));
    }
}

CommandCatalogue::OverlayResult CommandCatalogue::applyOverlay(std::string_view bytes, const std::string &fileName,
                                                               common::LogSink &log)
{
    OverlayResult result;
    static const std::string kSeparator = "\xC2\xA7"; // "§" in UTF-8
    const std::vector<std::string> lines = common::decodeTextLines(bytes, common::TextEncoding::Cp1252);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        std::string fields[4];
        size_t start = 0;
        int found = 0;
        for (; found < 4; ++found) {
            size_t sep = line.find(kSeparator, start);
            fields[found] = line.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
            if (sep == std::string::npos) {
                // Counts the last field, which has no separator after it: "65§49§1" ends with
                // found at 3 and is refused below. Anything after a fourth separator is dropped.
                ++found;
                break;
            }
            start = sep + kSeparator.size();
        }
        const int64_t group = common::Val(fields[0]);
        // Tested before the field count, so that such lines pass without being logged or counted
        // as skipped.
        if (group < 1)
            continue; // empty lines, comments and headings
        const int64_t command = common::Val(fields[1]);
        const int64_t field = common::Val(fields[2]);
        auto skip = [&](const std::string &why) {
            log.log(fileName + ", line " + std::to_string(i + 1) + ": " + why + "; line skipped");
            ++result.linesSkipped;
        };
        if (found < 4) {
            skip("fewer than four fields");
            continue;
        }
        // Checked while the numbers are still 64 bits wide, because the casts to int below could
        // otherwise turn a huge number into a valid index. setCell would drop a bad index
        // silently; here it is reported.
        if (group > 255 || command < 0 || command > 255 || field < 0 || field >= kFieldCount) {
            skip("no cell " + std::to_string(group) + ", " + std::to_string(command) + ", " + std::to_string(field));
            continue;
        }
        // The first character of field 4 is not part of the text.
        std::string value = characters(fields[3], 2, kOverlayTextMaxChars);
        if (reachesTimetableFile(int(command), int(field)))
            for (char &ch : value)
                if (ch == ',')
                    ch = ' ';
        setCell(int(group), int(command), int(field), std::move(value));
        ++result.cellsSet;
    }
    return result;
}

CommandCatalogue::IdTable CommandCatalogue::buildIdTable() const
{
    IdTable table;
    for (int g = 'A'; g <= 'Z'; ++g)
        for (int c = '0'; c <= 'Z'; ++c) {
            const int64_t id = number(g, c, Id);
            // The id is used as an array index, so only 1..kMaskOfIdSize - 1 gets through.
            if (id <= 0 || id >= kMaskOfIdSize)
                continue;
            table.maskOfId[size_t(id)] = static_cast<int32_t>(number(g, c, Mask));
            // When commands share an id, the letters come from the first one in group and command
            // order, while the mask above is overwritten by the last.
            if (table.lettersOfId[size_t(id)].group == 0)
                table.lettersOfId[size_t(id)] = {char(g), char(c)};
        }
    // Set after the loop so that these two ids get fixed letters whatever the cells say; their
    // masks stay as the loop left them.
    table.lettersOfId[31] = {'K', 0};
    table.lettersOfId[95] = {'X', 'S'};
    return table;
}

// Puts brackets round the character at position key, counted from 1: "Fahrt" with key 3 becomes
// "Fa(h)rt". A key below 2 marks the first character, and one past the end returns the name
// unchanged.
std::string paletteCaption(const std::string &name, int64_t key)
{
    // Positions count characters, not bytes.
    size_t begin = 0;
    const int64_t wanted = key < 2 ? 1 : key;
    for (int64_t n = 1; n < wanted && begin < name.size(); ++n)
        begin += common::utf8SequenceLength(static_cast<unsigned char>(name[begin]));
    if (begin >= name.size())
        return name;
    // The limit matters when the name ends in a cut-off UTF-8 sequence: begin + len would pass the
    // end and the last substr would throw.
    const size_t len = std::min(name.size() - begin, common::utf8SequenceLength(static_cast<unsigned char>(name[begin])));
    return name.substr(0, begin) + "(" + name.substr(begin, len) + ")" + name.substr(begin + len);
}

// The id is read from the cell, so an overlay that changes it also changes the answer.
bool CommandCatalogue::commandOffered(char group, char command) const
{
    return commandExists(group, command) && automation::deskRunsCommand(int(number(group, command, Id)));
}

} // namespace schededit
