/*
 * Cuts lines into fields and turns the fields into numbers that later checks can handle.
 * partEntries builds on terminatedFields and value, and RangeCheck then tests a number against its
 * limits. The pieces returned as views point into the caller's text, which must outlive them.
 */
#include "FieldText.h"

#include "common/Bits.h"
#include "common/TextLines.h"
#include "common/Val.h"

#include <filesystem>

namespace diagram::detail {

std::vector<std::string_view> terminatedFields(std::string_view s, char sep)
{
    return common::terminatedFields(s, std::string_view(&sep, 1));
}

std::vector<std::string_view> allPieces(std::string_view s, char sep)
{
    std::vector<std::string_view> out = terminatedFields(s, sep);
    // The tail after the last separator is added even if empty: "a,b" gives "a" and "b", "a,"
    // gives "a" and an empty piece.
    size_t lastSep = s.rfind(sep);
    out.push_back(lastSep == std::string_view::npos ? s : s.substr(lastSep + 1));
    return out;
}

std::vector<std::vector<int64_t>> partEntries(std::string_view line)
{
    std::vector<std::vector<int64_t>> entries;
    for (std::string_view entry : terminatedFields(line, ';')) {
        std::vector<int64_t> numbers;
        size_t start = 0;
        // Running one step past the end closes the last number, so "3,4:5" gives 3, 4 and 5 and an
        // empty entry still gives one number.
        for (size_t i = 0; i <= entry.size(); ++i) {
            if (i == entry.size() || entry[i] == ',' || entry[i] == ':') {
                numbers.push_back(value(entry.substr(start, i - start)));
                start = i + 1;
            }
        }
        entries.push_back(std::move(numbers));
    }
    return entries;
}

int64_t value(std::string_view field)
{
    // Far beyond every table and coordinate, and small enough that the readers' scaling
    // (x 5, +- a few pixels) cannot overflow before the range check rejects it.
    constexpr int64_t Limit = int64_t(1) << 53;
    const int64_t v = common::Val(field);
    return v > Limit ? Limit : (v < -Limit ? -Limit : v);
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Columns count from 1: column 3 with count 2 of "abcdef" is "cd". A short line gives what is
// left, or nothing.
std::string_view columns(std::string_view line, size_t firstColumn, size_t count)
{
    if (firstColumn < 1 || firstColumn > line.size())
        return {};
    return line.substr(firstColumn - 1, count);
}

int64_t RangeCheck::in(int64_t v, int64_t lo, int64_t hi, common::ReadField what)
{
    if (v >= lo && v <= hi)
        return v;
    // The 0 returned next is also a possible valid value, so callers must ask ok() to tell them
    // apart.
    fail({common::ReadText::OutOfRange, {what, v, lo, hi}});
    return 0;
}

std::vector<std::string> fileLines(std::string_view bytes)
{
    return common::splitLines(bytes);
}

std::string displayName(const std::string &path)
{
    return std::filesystem::path(path).filename().string();
}

} // namespace diagram::detail
