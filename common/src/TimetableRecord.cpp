#include "common/TimetableRecord.h"

#include "common/Bits.h"
#include "common/Val.h"

namespace common {

namespace {

int16_t low16(const std::string &text)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(Val(text)) & 0xFFFFu));
}

// Right-aligned with blanks to width; a longer number keeps its first characters.
std::string padded(int value, size_t width)
{
    std::string text = std::to_string(value);
    if (text.size() >= width)
        return text.substr(0, width);
    return std::string(width - text.size(), ' ') + text;
}

std::string field(const std::string &text)
{
    std::string out = text;
    for (char &c : out)
        if (c == ',')
            c = ' ';
    return out;
}

} // namespace

std::vector<std::string> closedFields(const std::string &line, size_t count, size_t *closed)
{
    const std::vector<std::string_view> found = terminatedFields(line, ",", count);
    std::vector<std::string> fields(found.begin(), found.end());
    fields.resize(count);
    if (closed)
        *closed = found.size();
    return fields;
}

TimetableRecord timetableRecordFromFields(const std::vector<std::string> &fields)
{
    TimetableRecord r;
    if (fields.size() < kTimetableSharedFieldCount)
        return r;
    r.sequence = low16(fields[0]);
    r.line = low16(fields[1]);
    r.groupName = fields[3];
    r.commandName = fields[4];
    r.label1 = fields[5];
    r.value1 = fields[6];
    r.label2 = fields[7];
    r.value2 = fields[8];
    r.label3 = fields[9];
    r.value3 = fields[10];
    r.thenLine = low16(fields[11]);
    r.elseLine = low16(fields[12]);
    r.comment = fields[13];
    return r;
}

TimetableRecord parseTimetableRecord(const std::string &line, size_t *closed)
{
    const std::vector<std::string> fields = closedFields(line, kTimetableFieldCount, closed);
    TimetableRecord r = timetableRecordFromFields(fields);
    r.commandId = low16(fields[14]);
    r.columnMask = int32_t(static_cast<uint64_t>(Val(fields[15])) & 0xFFu);
    return r;
}

std::string formatTimetableRecord(const TimetableRecord &r)
{
    std::string line = padded(r.sequence, 2) + ", " + padded(r.line, 5) + ",,";
    for (const std::string *text :
         {&r.groupName, &r.commandName, &r.label1, &r.value1, &r.label2, &r.value2, &r.label3, &r.value3})
        line += field(*text) + ",";
    line += std::to_string(r.thenLine) + "," + std::to_string(r.elseLine) + ",";
    line += field(r.comment) + ",";
    line += std::to_string(r.commandId) + "," + std::to_string(r.columnMask) + ",";
    return line;
}

} // namespace common
