/*
 * Reads and writes preference files made of "[group]" lines, "key = value" lines and ";" comments.
 * PrefFile parses the bytes into groups; a caller selects a group and then reads typed values from
 * it, with a default for an absent key. PrefWriter collects lines in the order of its calls and
 * saves them as a new file. Apart from both, setPreferenceInteger changes one value in an existing
 * file and keeps its other lines. Group and key names match without regard to case.
 */
#include "common/PrefFile.h"

#include "common/Cp1252.h"
#include "common/TextLines.h"
#include "common/Val.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace common
{

namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view skipLeadingBlanks(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return s.substr(i);
}

std::string_view dropTrailingBlanks(std::string_view s)
{
    size_t e = s.size();
    while (e > 0 && isBlank(s[e - 1]))
        --e;
    return s.substr(0, e);
}

// The part of a value a float is read from: blanks, sign, digits, "." and digits. An
// exponent is not part of the file's number syntax and ends the number.
std::string_view floatPrefix(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
    }
    // For " -1.5e3" the result is " -1.5".
    return text.substr(0, i);
}

std::string shortened(std::string_view line)
{
    constexpr size_t kShown = 40;
    if (characterCount(line) <= kShown)
        return std::string(line);
    size_t i = 0;
    for (size_t n = 0; n < kShown && i < line.size(); ++n)
        i += utf8SequenceLength(static_cast<unsigned char>(line[i]));
    // The last step may run past the end when the line stops inside a multi-byte character, hence
    // the limit on i.
    return std::string(line.substr(0, std::min(i, line.size()))) + "...";
}

// A line break inside a name or value would start a new line in the file and be read back as a
// separate entry.
std::string withoutLineBreaks(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

} // namespace

PrefFile::LoadResult PrefFile::load(const std::string &path, LogSink &log)
{
    LoadResult result;
    m_fileName = path;
    // The old content goes before the read, so after a failed load there are no groups and reads
    // return their defaults.
    m_groups.clear();
    m_current = nullptr;
    ReadResult file = readFileBytes(path, kMaxFileBytes);
    if (!file.ok) {
        result.status = file.missing ? Status::Missing : Status::Unreadable;
        if (!file.missing)
            result.error = file.error;
        return result;
    }
    parse(file.bytes, path, log);
    result.status = Status::Ok;
    return result;
}

void PrefFile::parse(std::string_view bytes, const std::string &fileName, LogSink &log)
{
    m_fileName = fileName;
    m_groups.clear();
    // m_current points into m_groups and would dangle after the clear. A group has to be selected
    // again after each parse.
    m_current = nullptr;
    // This unnamed group also guarantees that m_groups.back() below exists. findGroup passes over
    // it, so its keys cannot be selected.
    m_groups.push_back(Group {}); // the keys in front of the first group line

    const std::vector<std::string> lines = decodeTextLines(bytes, TextEncoding::Detect);
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = skipLeadingBlanks(lines[n]);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            std::string_view name = line.substr(1);
            // Without a closing bracket find gives npos and the rest of the line is the name.
            // Blanks inside the brackets count as part of the name.
            name = name.substr(0, name.find(']'));
            Group g;
            g.upperName = upperCase(name);
            g.named = true;
            m_groups.push_back(std::move(g));
            continue;
        }
        size_t eq = line.find('=');
        std::string_view key
            = eq == std::string_view::npos ? std::string_view() : dropTrailingBlanks(line.substr(0, eq));
        if (key.empty()) {
            log.log(fileName + ", line " + std::to_string(n + 1) + ": skipped, not a key line: \"" + shortened(line)
                + "\"");
            continue;
        }
        Group &g = m_groups.back();
        // Only the first "=" separates, so a value may contain more of them; its trailing blanks
        // are kept.
        g.entries.push_back(Entry { upperCase(key), std::string(skipLeadingBlanks(line.substr(eq + 1))) });
        // emplace leaves an existing key alone: after "Speed = 5" and "speed = 7" in one group, a
        // lookup gives 5.
        g.firstOfKey.emplace(g.entries.back().upperKey, g.entries.size() - 1); // keeps the first
    }
}

const PrefFile::Group *PrefFile::findGroup(std::string_view name) const
{
    const std::string upper = upperCase(name);
    // When a group name occurs twice, the first one is found and the keys of the second stay out
    // of reach.
    for (const Group &g : m_groups)
        if (g.named && g.upperName == upper)
            return &g;
    return nullptr;
}

bool PrefFile::hasGroup(std::string_view name) const
{
    return findGroup(name) != nullptr;
}

// An unknown name also drops the former selection, so later reads return defaults and not values
// of the previous group.
bool PrefFile::selectGroup(std::string_view name)
{
    m_current = findGroup(name);
    return m_current != nullptr;
}

std::optional<std::string> PrefFile::value(std::string_view key) const
{
    if (!m_current)
        return std::nullopt;
    auto it = m_current->firstOfKey.find(upperCase(key));
    if (it == m_current->firstOfKey.end())
        return std::nullopt;
    return m_current->entries[it->second].value;
}

int64_t PrefFile::readInteger(std::string_view key, int64_t defaultValue) const
{
    auto v = value(key);
    // The default stands in only for an absent key or a missing selection; a value that is present
    // goes to Val whatever it contains.
    return v ? Val(*v) : defaultValue;
}

double PrefFile::readFloat(std::string_view key, double defaultValue) const
{
    auto v = value(key);
    // The text is cut by floatPrefix first, so an exponent in the file has no effect on the
    // result.
    return v ? ValF(floatPrefix(*v)) : defaultValue;
}

std::string PrefFile::readText(std::string_view key, std::string_view defaultValue) const
{
    auto v = value(key);
    return v ? *v : std::string(defaultValue);
}

std::string formatPrefFloat(double value)
{
    // Infinity and NaN have no digits that floatPrefix could read back, so they are written as
    // zero.
    if (!std::isfinite(value))
        value = 0.0;
    // Fixed notation of the largest double needs 309 digits, a point, 6 decimals and a sign, 317
    // characters in all. The result does not depend on the locale: 1.5 gives "1.500000".
    char buffer[400];
    auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (res.ec != std::errc())
        return "0.000000";
    return std::string(buffer, res.ptr);
}

void PrefWriter::comment(std::string_view text)
{
    m_lines.push_back("; " + withoutLineBreaks(text));
}

void PrefWriter::group(std::string_view name)
{
    m_lines.push_back("[" + withoutLineBreaks(name) + "]");
}

void PrefWriter::writeInteger(std::string_view key, int64_t value)
{
    m_lines.push_back(withoutLineBreaks(key) + " = " + std::to_string(value));
}

void PrefWriter::writeFloat(std::string_view key, double value)
{
    m_lines.push_back(withoutLineBreaks(key) + " = " + formatPrefFloat(value));
}

// Blanks at the start of the value do not survive a round trip, because parse skips them after the
// "=".
void PrefWriter::writeText(std::string_view key, std::string_view value)
{
    m_lines.push_back(withoutLineBreaks(key) + " = " + withoutLineBreaks(value));
}

std::string PrefWriter::bytes() const
{
    return encodeTextLines(m_lines, TextEncoding::Cp1252);
}

WriteResult PrefWriter::save(const std::string &path) const
{
    return writeFileAtomic(path, bytes());
}

namespace {

// The text of a line without its leading blanks and tabs.
std::string_view afterBlanks(std::string_view line)
{
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

bool sameWord(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The cast to unsigned char is required, since tolower is undefined for negative char values.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The group a line opens, or nullopt for any other line.
std::optional<std::string_view> groupOf(std::string_view line)
{
    line = afterBlanks(line);
    if (line.empty() || line[0] != '[')
        return std::nullopt;
    const size_t close = line.find(']');
    // For "[Main]" the bracket is at 5, so 4 characters from position 1 are taken. A missing
    // bracket takes the rest of the line, as in parse.
    return line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
}

bool isKeyLine(std::string_view line, std::string_view key)
{
    line = afterBlanks(line);
    const size_t eq = line.find('=');
    // A commented-out line such as "; Speed = 5" does contain "=", but must not count as the key.
    if (line.empty() || line[0] == ';' || eq == std::string_view::npos)
        return false;
    std::string_view name = line.substr(0, eq);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    return sameWord(name, key);
}

} // namespace

WriteResult setPreferenceInteger(const std::string &path, std::string_view group, std::string_view key, int64_t value)
{
    const ReadResult old = readFileBytes(path);
    // A missing file is treated as empty and gets created below. Any other read error ends here,
    // because writing on would replace content that could not be read.
    if (!old.ok && !old.missing) {
        WriteResult failed;
        failed.error = old.error;
        failed.path = path;
        failed.errorNumber = old.errorNumber;
        return failed;
    }
    // Lines as they stand, each without its line end.
    std::vector<std::string> lines;
    // A line end at the very end of the file adds no empty line, so repeated calls do not make the
    // file grow. The text is not decoded; bytes of other lines pass through unchanged.
    for (size_t pos = 0; pos < old.bytes.size();) {
        size_t end = old.bytes.find('\n', pos);
        if (end == std::string::npos)
            end = old.bytes.size();
        std::string line = old.bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    const std::string keyLine = std::string(key) + " = " + std::to_string(value);
    bool done = false;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        const auto name = groupOf(lines[i]);
        if (!name || !sameWord(*name, group))
            continue;
        size_t k = i + 1;
        // The search stops at the next group line, so the same key in another group is left alone.
        // The first match is replaced, which is also the one PrefFile reads.
        for (; k < lines.size() && !groupOf(lines[k]); ++k)
            if (isKeyLine(lines[k], key)) {
                lines[k] = keyLine;
                done = true;
                break;
            }
        if (!done) {
            // The group exists without the key: the new line goes directly below the group line,
            // which keeps it inside that group.
            lines.insert(lines.begin() + long(i + 1), keyLine);
            done = true;
        }
    }
    if (!done)
        lines.insert(lines.end(), {"[" + std::string(group) + "]", keyLine, "; "});
    std::string bytes;
    // Every line is written with CR LF, whatever line end it had before.
    for (const std::string &line : lines)
        bytes += line + "\r\n";
    return writeFileAtomic(path, bytes);
}

} // namespace common
