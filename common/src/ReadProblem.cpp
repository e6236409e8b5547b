/*
 * Turns a problem found while reading a file into a sentence, in English or in the wording a
 * lookup supplies. A problem has a clause for what was found and optionally one for what was done
 * about it; each clause names a template and the values for its placeholders. Clauses are filled
 * first, then joined, then placed behind the file name and line. A separate check compares a whole
 * set of translated templates with the English table.
 */
#include "common/ReadProblem.h"

namespace common {

namespace {

// The English wording of every sentence, in the order of ReadText.
constexpr std::array<std::string_view, kReadTextCount> kReadTextsEnglish{
    "%1 line %2: %3",
    "%1: %2",
    "%1; %2",
    "%1 %2 outside %3..%4",
    "part %1: %2 %3 outside %4..%5",
    "%1 %2 outside %3..%4 and %5..%6",
    "the file ends inside record %1",
    "text record has %1 of its %2 fields",
    "font size %1 not a size",
    "route number or code not in columns 1-3 and 5-8",
    "no route line (code %1)",
    "route time out of range",
    "pause out of range",
    "trigger without \"%\" and key",
    "name longer than %1 characters, cut",
    "text longer than %1 characters, cut",
    "SX bit text \"%1\": bus \"%2\" is not a digit, taken as bus line 1",
    "SX bit text \"%1\" is not bit%bus%value (%2, %3, %4); kept as written, sets no bit",
    "characters that code page 1252 cannot hold are read as '?'",
    "only %1 of %2 fields closed: the line is cut",
    "%1 fields where %2 belong: a comma is missing",
    "%1 commas where %2 belong: one too many",
    "sequence %1, line %2 lies outside the timetable (sequences %3..%4, lines %5..%6)",
    "sequence %1, line %2 appears again",
    "cannot be read: %1",
    "line skipped",
    "record %1 skipped",
    "link dropped",
    "value dropped",
    "address binding dropped",
    "feedback binding dropped",
    "detector binding dropped",
    "second bit not bound",
    "part dropped",
    "its missing lines read as empty",
    "the missing ones read as empty",
    "read from both ends, its texts may have moved",
    "it replaces the earlier line",
    "%1 %2 on page %3 outside the table or the sheet's %4 pages",
    "name skipped",
    "the comma after the last field is missing",
    "read as the comment, its commas as blanks",
    "what follows the sixteenth comma is ignored",
    "the desk does not run command id %1: the line does nothing",
    "kept as a condition that never holds",
    "%1 %2 has no parts on the sheet",
    "%1 %2 has no place on the sheet",
    "the track-diagram editor leaves it out when it saves",
    "record %1 has no line of its parts: the next line is a record",
    "the first parameter \"%1\" names no object",
};

std::vector<std::string> englishValues(const ReadClause &clause)
{
    std::vector<std::string> values;
    for (const ReadValue &v : clause.values)
        values.push_back(v.text);
    return values;
}

// The placeholders a text uses, as a bit set (bit n for %n).
unsigned placeholderSet(std::string_view text)
{
    // Repeats and order leave no trace in the set, so a translation may rearrange its
    // placeholders. "%1: %2" gives bits 1 and 2, the value 6.
    unsigned set = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9')
            set |= 1u << (text[i + 1] - '0');
    return set;
}

} // namespace

// A name found in kReadFieldNames is kept as an index, which lets readProblemText look up its
// translation. Any other name is kept as text and a null pointer as an empty one.
ReadField ReadField::named(const char *english)
{
    ReadField f;
    const std::string_view name = english ? english : "";
    for (size_t i = 0; i < kReadFieldNames.size(); ++i)
        if (kReadFieldNames[i] == name)
            f.m_index = int(i);
    if (f.m_index < 0)
        f.m_other = english ? english : "";
    return f;
}

// The enum value is the index into the table, so a new sentence has to take the same position in
// both. A value past the end gives an empty text.
std::string_view readTextEnglish(ReadText text)
{
    return int(text) < kReadTextCount ? kReadTextsEnglish[size_t(text)] : std::string_view{};
}

// Gives the highest placeholder number, not how many there are: a text with only "%1" and "%3"
// gives 3, the number of values it needs.
int placeholderCount(std::string_view text)
{
    int highest = 0;
    const unsigned set = placeholderSet(text);
    for (int n = 1; n <= 9; ++n)
        if (set & (1u << n))
            highest = n;
    return highest;
}

// Works in a single pass and does not look at inserted values again, so a "%1" inside a value read
// from a file stays as it is.
std::string fillPlaceholders(std::string_view text, const std::vector<std::string> &values)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            // "%1" takes values[0]. One digit is read, so "%12" is the first value followed by
            // "2".
            const size_t n = size_t(text[i + 1] - '1');
            // A placeholder without a value disappears from the output. A "%" with no digit from 1
            // to 9 after it is copied, as in "bit%bus%value".
            if (n < values.size())
                out += values[n];
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string readClauseEnglish(const ReadClause &clause)
{
    return fillPlaceholders(readTextEnglish(clause.text), englishValues(clause));
}

// Gives the clauses alone, without file name or line number; readProblemText adds those.
std::string readProblemEnglish(const ReadClause &what, const ReadClause &done)
{
    if (done.empty())
        return readClauseEnglish(what);
    return fillPlaceholders(readTextEnglish(ReadText::Then), {readClauseEnglish(what), readClauseEnglish(done)});
}

std::string readProblemText(const ReadProblem &problem, const ReadTextLookup &text)
{
    auto sentence = [&](ReadText t) {
        // The fallback works sentence by sentence: an unset lookup or an empty answer gives the
        // English template, so a partly translated set still yields complete messages.
        std::string s = text ? text(int(t)) : std::string();
        return s.empty() ? std::string(readTextEnglish(t)) : s;
    };
    auto clause = [&](const ReadClause &c) {
        std::vector<std::string> values;
        for (const ReadValue &v : c.values) {
            // Only values that stand for a known field name are looked up, in a number range of
            // their own from kReadFieldTextOffset on. Numbers and text from the file are inserted
            // as they are.
            std::string shown = v.field >= 0 && text ? text(kReadFieldTextOffset + v.field) : std::string();
            values.push_back(shown.empty() ? v.text : shown);
        }
        return fillPlaceholders(sentence(c.text), values);
    };
    std::string body = clause(problem.what);
    // The finished first clause becomes a value of the joining template, so a percent sign in it
    // is not taken for a placeholder.
    if (!problem.done.empty())
        body = fillPlaceholders(sentence(ReadText::Then), {body, clause(problem.done)});
    if (problem.line > 0)
        return fillPlaceholders(sentence(ReadText::Place), {problem.file, std::to_string(problem.line), body});
    return fillPlaceholders(sentence(ReadText::WholeFile), {problem.file, body});
}

// Returns one entry for each faulty text, and an empty list when all pass. Unlike readProblemText
// it calls the lookup without testing it, so a lookup must be set.
std::vector<std::string> readProblemTextFaults(const ReadTextLookup &text, bool english)
{
    std::vector<std::string> faults;
    for (int t = 0; t < kReadTextCount; ++t) {
        const std::string_view expected = readTextEnglish(ReadText(t));
        const std::string got = text(t);
        const std::string where = "sentence " + std::to_string(t) + " (\"" + std::string(expected) + "\")";
        if (got.empty())
            faults.push_back(where + ": no text");
        else if (placeholderSet(got) != placeholderSet(expected))
            faults.push_back(where + ": placeholders of \"" + got + "\" differ");
        else if (english && got != expected)
            faults.push_back(where + ": English text \"" + got + "\" differs");
    }
    // Field names are inserted as values, so they are checked for presence and, in English, for
    // wording, but not for placeholders.
    for (size_t i = 0; i < kReadFieldNames.size(); ++i) {
        const std::string got = text(kReadFieldTextOffset + int(i));
        const std::string where = "field \"" + std::string(kReadFieldNames[i]) + "\"";
        if (got.empty())
            faults.push_back(where + ": no text");
        else if (english && got != kReadFieldNames[i])
            faults.push_back(where + ": English text \"" + got + "\" differs");
    }
    return faults;
}

} // namespace common
