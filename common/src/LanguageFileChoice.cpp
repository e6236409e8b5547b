/*
 * Decides between a data copy and a shipped copy of a language file. The data copy's lines are
 * checked one by one, and the text numbers found in them are compared with those of the shipped
 * copy. An undamaged data copy wins; a damaged one gives way to a readable shipped copy, and the
 * result then also says what was wrong and where. No state is kept between calls.
 */
#include "common/LanguageFileChoice.h"

#include "common/AtomicFile.h"
#include "common/TextLines.h"

#include <set>
#include <string_view>
#include <vector>

namespace common {

namespace language_file_choice {

constexpr size_t kMaxLanguageBytes = 16u * 1024u * 1024u;

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// The text number of a "<number>,<text>" line; -1 when the line is not one (no comma, no
// digits before it, anything else there, a control character in the line).
int64_t textNumber(std::string_view line, int highest)
{
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return -1;
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos)
        return -1;
    std::string_view head = line.substr(0, comma);
    while (!head.empty() && blank(head.front()))
        head.remove_prefix(1);
    while (!head.empty() && blank(head.back()))
        head.remove_suffix(1);
    // At most nine digits keep the sum below well inside int64_t; a longer head makes the line
    // bad, even if its extra digits are leading zeros.
    if (head.empty() || head.size() > 9)
        return -1;
    int64_t n = 0;
    for (char c : head) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    // For " 12 ,Open" the head shrinks to "12" and n goes 1, 12; with highest 10 the result would
    // be -1.
    return n <= highest ? n : -1;
}

bool blankLine(std::string_view line)
{
    for (char c : line)
        if (!blank(c))
            return false;
    return true;
}

// The text numbers of the bytes' lines; the first bad line (1-based) in badLine, 0 when none.
std::set<int64_t> textNumbers(std::string_view bytes, int highest, int64_t &badLine)
{
    std::set<int64_t> numbers;
    badLine = 0;
    const std::vector<std::string> lines = decodeTextLines(bytes, TextEncoding::Detect);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (blankLine(lines[i]))
            continue;
        const int64_t n = textNumber(lines[i], highest);
        if (n < 0) {
            if (badLine == 0)
                badLine = int64_t(i + 1);
            continue;
        }
        numbers.insert(n);
    }
    return numbers;
}

} // namespace language_file_choice

using namespace language_file_choice;

LanguageFileDamage languageFileDamage(std::string_view bytes, int highest, int64_t &where, const std::string *shipped)
{
    int64_t badLine = 0;
    const std::set<int64_t> numbers = textNumbers(bytes, highest, badLine);
    if (badLine != 0 || numbers.empty()) {
        where = badLine != 0 ? badLine : 1;
        return LanguageFileDamage::BadLine;
    }
    if (shipped) {
        int64_t shippedBad = 0;
        // Only the numbers the shipped copy holds are required; its own bad lines are ignored. The
        // set is sorted, so where receives the lowest missing number: shipped 1, 2, 5 against 1, 5
        // gives 2.
        for (int64_t n : textNumbers(*shipped, highest, shippedBad)) {
            if (!numbers.count(n)) {
                where = n;
                return LanguageFileDamage::MissingText;
            }
        }
    }
    where = 0;
    return LanguageFileDamage::None;
}

LanguageFileChoice chooseLanguageFile(const std::string &dataCopy, const std::string &shippedCopy, int highest)
{
    LanguageFileChoice choice;
    ReadResult shipped;
    if (!shippedCopy.empty())
        shipped = readFileBytes(shippedCopy, kMaxLanguageBytes);
    if (!dataCopy.empty() && dataCopy != shippedCopy) {
        const ReadResult own = readFileBytes(dataCopy, kMaxLanguageBytes);
        int64_t where = 0;
        const LanguageFileDamage damage = own.ok ? languageFileDamage(own.bytes, highest, where,
                                                                      shipped.ok ? &shipped.bytes : nullptr)
                                                 : LanguageFileDamage::Unreadable;
        // A damaged but readable data copy is still used when the shipped copy cannot be read, and
        // its damage is then not recorded in the choice.
        if (damage == LanguageFileDamage::None || (!shipped.ok && own.ok)) {
            choice.path = dataCopy;
            choice.bytes = own.bytes;
            return choice;
        }
        choice.damage = damage;
        choice.damagedPath = dataCopy;
        choice.where = where;
    }
    if (shipped.ok) {
        choice.path = shippedCopy;
        choice.bytes = shipped.bytes;
    }
    return choice;
}

} // namespace common
