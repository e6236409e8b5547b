/*
 * Reads and writes text files as lists of UTF-8 lines, whichever of UTF-8 or code page 1252 the
 * file uses. Reading goes from raw bytes through decodeTextLines, which settles the encoding,
 * removes the byte order mark and splits before converting line by line. Writing joins the lines
 * with CR LF and replaces the file atomically.
 */
#include "common/TextLines.h"

#include "common/Cp1252.h"

namespace common {

namespace {
constexpr std::string_view kBom = "\xEF\xBB\xBF";
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR LF is one line end, while a lone CR or LF also ends a line: "a\r\n\r\nb" gives
            // "a", "" and "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++i;
            start = i;
        } else {
            ++i;
        }
    }
    // A line end at the very end starts no further line, so "a\n" is one line, not two.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> decodeTextLines(std::string_view bytes, TextEncoding encoding, bool *hadBom)
{
    bool bom = bytes.substr(0, kBom.size()) == kBom;
    if (hadBom)
        *hadBom = bom;
    bool utf8 = encoding == TextEncoding::Utf8 || (encoding == TextEncoding::Detect && bom);
    // When the caller insists on 1252 the mark stays in as ordinary characters, though hadBom
    // still reports it.
    if (bom && encoding != TextEncoding::Cp1252)
        bytes.remove_prefix(kBom.size());
    std::vector<std::string> lines = splitLines(bytes);
    for (auto &line : lines) {
        if (!utf8)
            line = cp1252ToUtf8(line);
        else if (!isValidUtf8(line))
            line = cp1252ToUtf8(line);   // a UTF-8 file with a stray 1252 line still reads
    }
    return lines;
}

TextLinesResult readTextLines(const std::string &path, TextEncoding encoding)
{
    TextLinesResult r;
    auto file = readFileBytes(path);
    if (!file.ok) {
        r.missing = file.missing;
        r.error = file.error;
        return r;
    }
    r.lines = decodeTextLines(file.bytes, encoding, &r.hadBom);
    r.ok = true;
    return r;
}

std::string encodeTextLines(const std::vector<std::string> &lines, TextEncoding encoding)
{
    std::string out;
    if (encoding == TextEncoding::Utf8)
        out += kBom;
    for (const auto &line : lines) {
        // Only Utf8 writes UTF-8 with a mark; Detect is written as 1252, like Cp1252.
        out += encoding == TextEncoding::Utf8 ? line : utf8ToCp1252(line);
        out += "\r\n";
    }
    return out;
}

WriteResult writeTextLines(const std::string &path, const std::vector<std::string> &lines, TextEncoding encoding)
{
    return writeFileAtomic(path, encodeTextLines(lines, encoding));
}

std::string trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string trimSpaces(std::string_view s)
{
    // Tabs are kept here, unlike in trim.
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

} // namespace common
