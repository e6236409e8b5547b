/*
 * Converts timetable records to and from lines of sixteen fields, each closed by a comma.
 * parseTimetableRecord takes the fields by position, whereas readTimetableLine first compares the
 * number of commas with the number of fields and mends a line where the position of its numbers
 * shows what went wrong. A mended line is put together again and goes through the same parser, so
 * its numbers get the same checks. Findings travel as ReadClause values, and the std::string
 * overloads put them into English.
 */
#include "common/TimetableRecord.h"

#include "common/Bits.h"
#include "common/Val.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace common {

namespace {

// A 16-bit number field; a number beyond it is named in problem (the first one only).
int16_t number16(const std::string &text, ReadField what, ReadClause *problem)
{
    const int64_t v = Val(text);
    if (v >= INT16_MIN && v <= INT16_MAX)
        return static_cast<int16_t>(v);
    if (problem && problem->empty())
        *problem = {ReadText::OutOfRange, {what, v, int64_t(INT16_MIN), int64_t(INT16_MAX)}};
    // A number that does not fit becomes 0 instead of wrapping: 40000 would otherwise turn into
    // -25536.
    return 0;
}

// The English text of a clause into problem, when it is asked for and there is one.
void englishInto(const ReadClause &clause, std::string *problem)
{
    if (problem && !clause.empty())
        *problem = readClauseEnglish(clause);
}

// Right-aligned with blanks to width; a longer number keeps its first characters.
std::string padded(int value, size_t width)
{
    std::string text = std::to_string(value);
    if (text.size() >= width)
        return text.substr(0, width);
    return std::string(width - text.size(), ' ') + text;
}

// A comma inside a text would end its field early and shift those behind it, so commas are written
// as blanks.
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
    // Missing fields are added as empty strings so that callers can index up to count; closed
    // still tells how many were really there.
    fields.resize(count);
    if (closed)
        *closed = found.size();
    return fields;
}

TimetableRecord timetableRecordFromFields(const std::vector<std::string> &fields, ReadClause *problem)
{
    TimetableRecord r;
    // With too few fields the record stays at its defaults and problem is not touched, so a caller
    // must check the count itself to notice.
    if (fields.size() < kTimetableSharedFieldCount)
        return r;
    // Index 2 is passed over: it is the field formatTimetableRecord leaves empty.
    r.sequence = number16(fields[0], "sequence", problem);
    r.line = number16(fields[1], "line number", problem);
    r.groupName = fields[3];
    r.commandName = fields[4];
    r.label1 = fields[5];
    r.value1 = fields[6];
    r.label2 = fields[7];
    r.value2 = fields[8];
    r.label3 = fields[9];
    r.value3 = fields[10];
    r.thenLine = number16(fields[11], "then-line", problem);
    r.elseLine = number16(fields[12], "else-line", problem);
    r.comment = fields[13];
    return r;
}

TimetableRecord timetableRecordFromFields(const std::vector<std::string> &fields, std::string *problem)
{
    ReadClause clause;
    TimetableRecord r = timetableRecordFromFields(fields, &clause);
    // The caller's string is written only when there is a problem; otherwise it keeps its old
    // content.
    englishInto(clause, problem);
    return r;
}

TimetableRecord parseTimetableRecord(const std::string &line, size_t *closed, ReadClause *problem)
{
    const std::vector<std::string> fields = closedFields(line, kTimetableFieldCount, closed);
    TimetableRecord r = timetableRecordFromFields(fields, problem);
    r.commandId = number16(fields[14], "command id", problem);
    // Only the low eight bits count, so 511 gives 255 and 256 gives 0. The unsigned cast makes a
    // negative number well defined too: -1 gives 255.
    r.columnMask = int32_t(static_cast<uint64_t>(Val(fields[15])) & 0xFFu);
    return r;
}

TimetableRecord parseTimetableRecord(const std::string &line, size_t *closed, std::string *problem)
{
    ReadClause clause;
    TimetableRecord r = parseTimetableRecord(line, closed, &clause);
    englishInto(clause, problem);
    return r;
}

ReadClause timetableFieldCountClause(const std::string &line)
{
    const size_t commas = size_t(std::count(line.begin(), line.end(), ','));
    if (commas < kTimetableFieldCount) {
        // With too few commas the end of the line decides: if it does not close with a comma the
        // line was cut off, otherwise a comma is missing somewhere inside.
        if (line.empty() || line.back() != ',')
            return {ReadText::FieldsCut, {commas, kTimetableFieldCount}};
        return {ReadText::CommaMissing, {commas, kTimetableFieldCount}};
    }
    if (commas > kTimetableFieldCount)
        return {ReadText::CommaTooMany, {commas, kTimetableFieldCount}};
    return {};
}

std::string timetableFieldCountProblem(const std::string &line)
{
    const ReadClause clause = timetableFieldCountClause(line);
    return clause.empty() ? std::string() : readClauseEnglish(clause);
}

namespace {

// A number field as the writer writes it: blanks, an optional sign, digits, blanks.
bool isNumberField(std::string_view text)
{
    // " 12 " and "-3" pass; an empty field, a lone sign and "1 2" do not.
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return false;
    if (text[i] == '-' || text[i] == '+')
        ++i;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i > digits && text.find_first_not_of(" \t", i) == std::string_view::npos;
}

std::vector<std::string> allClosedFields(const std::string &line)
{
    std::vector<std::string> fields;
    // Text behind the last comma is not a closed field and is left out, so the size of the result
    // equals the number of commas.
    for (std::string_view f : terminatedFields(line, ",", std::string::npos))
        fields.emplace_back(f);
    return fields;
}

// The record of sixteen fields, its 16-bit numbers checked.
TimetableLineRead recordOf(const std::vector<std::string> &fields)
{
    TimetableLineRead read;
    // Joining the fields again lets the ordinary parser do the work. No field may contain a comma
    // here, or the positions would shift. An out-of-range number leaves the line untaken.
    std::string line;
    for (const std::string &f : fields)
        line += f + ",";
    read.record = parseTimetableRecord(line, nullptr, &read.what);
    read.taken = read.what.empty();
    if (!read.taken)
        read.done = {ReadText::LineSkipped, {}};
    return read;
}

TimetableLineRead skipped(ReadClause what)
{
    TimetableLineRead read;
    read.what = std::move(what);
    read.done = {ReadText::LineSkipped, {}};
    return read;
}

// Names what was wrong with a line that was otherwise read whole.
TimetableLineRead named(TimetableLineRead read, ReadClause what, ReadClause done)
{
    // A record already refused keeps its own reason, such as a number out of range, which matters
    // more than the comma.
    if (read.taken) {
        read.what = std::move(what);
        read.done = std::move(done);
    }
    return read;
}

} // namespace

TimetableLineRead readTimetableLine(const std::string &line)
{
    // Only spaces make a line blank. Past this point the line has at least one character, which
    // line.back() below relies on.
    if (line.find_first_not_of(' ') == std::string::npos) {
        TimetableLineRead read;
        read.blank = true;
        return read;
    }
    constexpr size_t kFields = kTimetableFieldCount;
    std::vector<std::string> p = allClosedFields(line);
    const size_t commas = p.size();
    const bool closedAtEnd = line.back() == ',';
    // One comma short and open at the end: the mask may be complete and lack just its comma. That
    // is accepted if the rest is a number, otherwise the line counts as cut off.
    if (!closedAtEnd && commas == kFields - 1) {
        const std::string last = line.substr(line.rfind(',') + 1);
        if (!isNumberField(last))
            return skipped({ReadText::FieldsCut, {commas, kFields}});
        p.push_back(last);
        return named(recordOf(p), {ReadText::LastCommaMissing, {}}, {});
    }
    if (commas < kFields)
        return skipped({closedAtEnd ? ReadText::CommaMissing : ReadText::FieldsCut, {commas, kFields}});
    if (commas == kFields)
        return recordOf(p);

    // More commas than fields. Written lines end in the id and the mask, and the fields
    // before the comment are numbers: where both hold, the extra commas lie in the comment.
    const size_t extra = commas - kFields;
    // Counts fields from 1, so number(12) looks at p[11], the then-line, and number(13) at the
    // else-line.
    const auto number = [&p](size_t field) { return isNumberField(p[field - 1]); };
    // Surplus commas push the id and the mask back: with 17 commas they are fields 16 and 17
    // instead of 15 and 16.
    const bool endIsIdAndMask = number(15 + extra) && number(16 + extra);
    // Then-line and else-line in their usual places mean the surplus lies behind them; if they are
    // pushed back as well, it lies before them. Both can hold at once, as when fields 12, 13 and
    // 14 are numbers in a line with 17 commas. The place is then uncertain and the line is
    // skipped.
    const bool inComment = endIsIdAndMask && number(12) && number(13);
    const bool inNameOrParameter = endIsIdAndMask && number(12 + extra) && number(13 + extra);
    const ReadClause tooMany{ReadText::CommaTooMany, {commas, kFields}};
    if (inComment && !inNameOrParameter) {
        // The first thirteen fields stay, the pieces of the comment are joined with blanks, and
        // the last two fields follow. With one surplus comma p[13] and p[14] become the comment,
        // "a,b" reading as "a b", and p[15] and p[16] the id and mask.
        std::vector<std::string> fields(p.begin(), p.begin() + 13);
        std::string comment = p[13];
        for (size_t i = 14; i < 14 + extra; ++i)
            comment += " " + p[i];
        fields.push_back(comment);
        fields.push_back(p[14 + extra]);
        fields.push_back(p[15 + extra]);
        return named(recordOf(fields), tooMany, {ReadText::CommasReadAsBlanks, {}});
    }
    // The end does not look like id and mask, but the first sixteen fields have numbers where they
    // belong, so what follows them is dropped.
    if (!endIsIdAndMask && number(12) && number(13) && number(15) && number(16)) {
        p.resize(kFields);
        return named(recordOf(p), tooMany, {ReadText::RestIgnored, {}});
    }
    return skipped(tooMany);
}

std::string formatTimetableRecord(const TimetableRecord &r)
{
    std::string line = padded(r.sequence, 2) + ", " + padded(r.line, 5) + ",,";
    for (const std::string *text :
         {&r.groupName, &r.commandName, &r.label1, &r.value1, &r.label2, &r.value2, &r.label3, &r.value3})
        line += field(*text) + ",";
    // These numbers go out without padding. The closing comma after the mask matters, as the
    // reader counts a field only once a comma ends it.
    line += std::to_string(r.thenLine) + "," + std::to_string(r.elseLine) + ",";
    line += field(r.comment) + ",";
    line += std::to_string(r.commandId) + "," + std::to_string(r.columnMask) + ",";
    return line;
}

} // namespace common
