#include "common/Bits.h"

#include "common/Cp1252.h"

namespace common {

thread_local int32_t FieldCursor = 0;

int32_t TestBit(int32_t value, int32_t n)
{
    const uint32_t mask = uint32_t(1) << (uint32_t(n) & 31u);
    const int32_t masked = int32_t(uint32_t(value) & mask);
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

namespace {
std::string cutField(const std::string &text, int32_t start, const std::string &separator)
{
    if (start < 1)
        start = 1;
    if (size_t(start) > text.size()) {
        FieldCursor = 0;
        return {};
    }
    size_t pos = text.find(separator, size_t(start - 1));
    if (pos == std::string::npos) {
        FieldCursor = 0;
        return {};
    }
    FieldCursor = int32_t(pos + separator.size());
    return text.substr(size_t(start - 1), pos - size_t(start - 1));
}
} // namespace

std::string NextCommaField(const std::string &text, int32_t start)
{
    return cutField(text, start, ",");
}

std::string NextSemicolonField(const std::string &text, int32_t start)
{
    return cutField(text, start, ";");
}

std::string NextSectionSignField(const std::string &text, int32_t start)
{
    return cutField(text, start, "\xC2\xA7");
}

} // namespace common
