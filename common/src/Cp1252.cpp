/*
 * Converts text between Windows-1252 bytes and UTF-8, and measures, cuts, validates and
 * upper-cases UTF-8. Two ways of walking the text are used: decodeOne checks every byte of a
 * sequence and serves conversion and validation, while utf8SequenceLength trusts the lead byte
 * alone and serves counting and cutting. Both move at least one byte per step, so malformed input
 * cannot stall a loop.
 */
#include "common/Cp1252.h"

#include <algorithm>
#include <array>

namespace common {

namespace {

// Code points of 0x80..0x9F; the undefined five map to the C1 control of the same number.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Picks the shortest form for the code point. For example 0x20AC takes the three-byte branch and
// becomes E2 82 AC.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at i; returns false on a malformed sequence (i moves past one byte).
bool decodeOne(std::string_view s, size_t &i, char32_t &cp)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    if (c < 0x80) {
        cp = c;
        ++i;
        return true;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        ++i;
        return false;
    }
    // A sequence cut off by the end of the text is malformed. Only its lead byte is skipped, so
    // the bytes after it are tried again on their own.
    if (i + len > s.size()) {
        ++i;
        return false;
    }
    for (size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        // Each continuation byte adds six bits. cp is built up in place, so it holds a partial
        // value when a later byte fails and means nothing after a false return.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Reject overlong forms and surrogates.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += len;
    return true;
}

} // namespace

char32_t cp1252CodePoint(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    return byte;
}

int cp1252Byte(char32_t cp)
{
    // 0x80..0x9F is left out here because those code points are not simply the byte of the same
    // number: 0x81 is found in the table, but 0x80 is not and gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return int(cp);
    // The position in the table gives the byte: 0x20AC stands at 0, so the result is 0x80.
    for (size_t k = 0; k < kHigh.size(); ++k)
        if (kHigh[k] == cp)
            return int(0x80 + k);
    return -1;
}

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes)
        appendUtf8(out, cp1252CodePoint(static_cast<unsigned char>(ch)));
    return out;
}

std::string utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        // Every malformed byte becomes its own '?', since decodeOne has moved on by just one.
        if (!decodeOne(utf8, i, cp)) {
            out += '?';
            continue;
        }
        int b = cp1252Byte(cp);
        out += b < 0 ? '?' : char(b);
    }
    return out;
}

size_t utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    // A stray continuation byte counts as one character, which keeps callers advancing.
    return 1;
}

bool isValidUtf8(std::string_view text)
{
    size_t i = 0;
    char32_t cp = 0;
    while (i < text.size())
        if (!decodeOne(text, i, cp))
            return false;
    return true;
}

std::string upperCase(std::string_view utf8)
{
    // Changes bytes in place and never the length; ReplaceText relies on that to use positions in
    // the copy for the original.
    std::string out(utf8);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = char(c - 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00E0..U+00FF are C3 A0..C3 BF; minus 32 gives C3 80..C3 9F.
            unsigned char n = static_cast<unsigned char>(out[i + 1]);
            if (n >= 0xA0 && n <= 0xBF)
                out[i + 1] = char(n - 32);
            ++i;
        }
    }
    return out;
}

size_t characterCount(std::string_view utf8)
{
    size_t n = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        i += utf8SequenceLength(static_cast<unsigned char>(utf8[i]));
        ++n;
    }
    return n;
}

std::string firstCharacterOutsideCp1252(std::string_view utf8)
{
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t start = i;
        char32_t cp = 0;
        // The offending bytes are returned as they stand, a single byte if malformed. An empty
        // result means that everything fits.
        if (!decodeOne(utf8, i, cp))
            return std::string(utf8.substr(start, i - start));
        if (cp1252Byte(cp) < 0)
            return std::string(utf8.substr(start, i - start));
    }
    return {};
}

std::string cutToCharacters(std::string_view utf8, size_t maxCharacters)
{
    size_t i = 0;
    size_t n = 0;
    while (i < utf8.size() && n < maxCharacters) {
        i += utf8SequenceLength(static_cast<unsigned char>(utf8[i]));
        ++n;
    }
    // A truncated last character can push i past the end, hence the limit.
    return std::string(utf8.substr(0, std::min(i, utf8.size())));
}

} // namespace common
