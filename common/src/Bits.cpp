/*
 * Does bit arithmetic on 32-bit integers and counts, replaces and cuts UTF-8 text by byte
 * position. All separator cutting goes through cutField: terminatedFields repeats it from each
 * field's next offset, while the comma, semicolon and section sign functions take a 1-based start
 * and leave their position in FieldCursor. Those three share the cursor within a thread, so read
 * it before the next such call.
 */
#include "common/Bits.h"

#include "common/Cp1252.h"

#include <algorithm>

namespace common {

// Bytes up to and including the separator just passed, or 0 when no field was found. With "a,b,"
// and start 1 it becomes 2, and the next field starts at FieldCursor + 1.
thread_local int32_t FieldCursor = 0;

int32_t TestBit(int32_t value, int32_t n)
{
    // Only the low five bits of n count, so 32 means bit 0.
    const uint32_t mask = uint32_t(1) << (uint32_t(n) & 31u);
    const int32_t masked = int32_t(uint32_t(value) & mask);
    // Bit 31 comes back as INT32_MIN, not 1, because the masked value is negative; compare the
    // result with 0.
    return masked > 0 ? 1 : masked;
}

int32_t SetBit(int32_t value, int32_t n)
{
    return int32_t(uint32_t(value) | (uint32_t(1) << (uint32_t(n) & 31u)));
}

int32_t ClearBit(int32_t value, int32_t n)
{
    return int32_t(uint32_t(value) & ~(uint32_t(1) << (uint32_t(n) & 31u)));
}

int32_t Modulo(int32_t a, int32_t b)
{
    if (b == 0)
        return 0;
    if (b == -1)
        return 0;   // INT32_MIN % -1 would trap
    return a % b;
}

int32_t LowWord(int32_t value)
{
    return int32_t(uint32_t(value) & 0xFFFFu);
}

int CountNonDigits(const std::string &text)
{
    int count = 0;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Steps by whole characters, so a two-byte letter adds one, not two.
        size_t len = utf8SequenceLength(c);
        if (!(len == 1 && c >= '0' && c <= '9'))
            ++count;
        i += len;
    }
    return count;
}

std::string ReplaceText(const std::string &text, const std::string &find, const std::string &replacement,
                        uint8_t ignoreCase)
{
    // An empty search text would match without moving start, and the loop would never end.
    if (find.empty())
        return text;
    // Upper-casing keeps every character's byte length, so positions in the searched
    // copy are positions in the text.
    const std::string searched = ignoreCase ? upperCase(text) : text;
    const std::string needle = ignoreCase ? upperCase(find) : find;
    std::string result;
    size_t start = 0;
    while (true) {
        size_t pos = searched.find(needle, start);
        if (pos == std::string::npos)
            break;
        result.append(text, start, pos - start);
        result += replacement;
        start = pos + needle.size();
    }
    if (start < text.size())
        result.append(text, start, std::string::npos);
    return result;
}

std::string bitDigits(unsigned value, int count)
{
    std::string s;
    for (int bit = count - 1; bit >= 0; --bit)
        s += ((value >> bit) & 1) ? '1' : '0';
    return s;
}

std::optional<CutField> cutField(std::string_view text, size_t start, std::string_view separator)
{
    // Text after the last separator is no field: "a;b" cut at ";" yields "a" and then nothing.
    if (start >= text.size() || separator.empty())
        return std::nullopt;
    const size_t pos = text.find(separator, start);
    if (pos == std::string_view::npos)
        return std::nullopt;
    return CutField{text.substr(start, pos - start), pos + separator.size()};
}

std::vector<std::string_view> terminatedFields(std::string_view text, std::string_view separator, size_t limit)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    while (out.size() < limit) {
        const auto cut = cutField(text, start, separator);
        if (!cut)
            break;
        out.push_back(cut->field);
        start = cut->next;
    }
    return out;
}

namespace {
// The 1-based form of the three cutters, with the field cursor.
std::string cursorField(const std::string &text, int32_t start, const std::string &separator)
{
    // Starts below 1 are taken as 1.
    const auto cut = cutField(text, size_t(std::max(start, 1) - 1), separator);
    FieldCursor = cut ? int32_t(cut->next) : 0;
    return cut ? std::string(cut->field) : std::string();
}
} // namespace

std::string NextCommaField(const std::string &text, int32_t start)
{
    return cursorField(text, start, ",");
}

std::string NextSemicolonField(const std::string &text, int32_t start)
{
    return cursorField(text, start, ";");
}

std::string NextSectionSignField(const std::string &text, int32_t start)
{
    return cursorField(text, start, "\xC2\xA7");
}

} // namespace common
