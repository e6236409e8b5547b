/*
 * Sorts numbered text lines into the interface texts, four lists and the loco categories, and
 * hands them back by number. A line begins with a number and a comma, and its text starts at the
 * sixth character; both store methods rely on this, and categoryLines writes the same layout. The
 * lines have to be stored first, since formatName and categoryItem look into what is there.
 */
#include "locobase/LocoTexts.h"
#include "locobase/DecoderFormats.h"

#include "common/Cp1252.h"
#include "common/TextLines.h"
#include "common/Val.h"

namespace locobase {

namespace {

// The item of no category, in the language of the texts; as in German without them.
constexpr int kNoCategoryText = 404;
constexpr const char *kNoCategory = "00 - keine";

// The list covers the numbers first to first + N - 1. False for a number outside them lets the
// caller try the next list.
template<size_t N>
bool storeInList(std::array<std::string, N> &list, int64_t number, int64_t first, const std::string &text)
{
    if (number < first || number >= first + int64_t(N))
        return false;
    list[size_t(number - first)] = text;
    return true;
}

} // namespace

std::string locoLanguageFileName(int language)
{
    static const char *const kSuffixes[] = {"DE", "EN", "IT", "FR"};
    const int index = language >= 1 && language <= 4 ? language - 1 : 0;
    return std::string("RorOD_V4.Lang_") + kSuffixes[index];
}

// Counts characters, not bytes, so an umlaut among the first five does not shift the cut. " 07,
// Diesel" gives "Diesel"; five characters or fewer give an empty text.
std::string textFromSixthCharacter(std::string_view line)
{
    size_t at = 0;
    for (int skipped = 0; skipped < 5 && at < line.size(); ++skipped) {
        ++at;
        while (at < line.size() && (uint8_t(line[at]) & 0xC0) == 0x80)   // UTF-8 continuation bytes
            ++at;
    }
    return std::string(line.substr(at));
}

const std::string &LocoTexts::text(int n) const
{
    static const std::string kEmpty;
    return n >= 0 && n < int(ui.size()) ? ui[size_t(n)] : kEmpty;
}

std::string LocoTexts::formatName(int format) const
{
    constexpr int kFormatNameText = 370;
    const DecoderFormat *f = decoderFormat(format);
    if (!f)
        return {};
    // Format 3 looks for text 373 first; the name in the format table stands in while that text is
    // empty.
    const std::string &named = text(kFormatNameText + format);
    return named.empty() ? std::string(f->name) : named;
}

void LocoTexts::storeLanguageLines(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines) {
        if (common::trim(line).empty())
            continue;
        const int64_t number = common::Val(line.substr(0, line.find(',')));
        const std::string text = textFromSixthCharacter(line);
        // A later line with the same number replaces the earlier text. Other numbers go to the
        // first list whose window holds them, and what fits nowhere is dropped.
        if ((number >= 0 && number <= 599) || (number >= kLanguageFileDamageText && number <= kLocoTextLast))
            ui[size_t(number)] = text;
        else
            storeInList(listA, number, 600, text) || storeInList(listD, number, 680, text) ||
                storeInList(listB, number, 700, text) || storeInList(listC, number, 800, text);
    }
}

void LocoTexts::storeCategoryLines(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        const int64_t number = common::Val(line.substr(0, comma));
        const std::string name = textFromSixthCharacter(line);
        // A name that is too long is dropped, not cut, and the category keeps the name it had.
        if (number >= 1 && number <= kCategoryCount && common::characterCount(name) <= size_t(kCategoryNameLength))
            categories[size_t(number)] = name;
    }
}

std::vector<std::string> LocoTexts::categoryLines() const
{
    std::vector<std::string> lines;
    for (int n = 1; n <= kCategoryCount; ++n)
        lines.push_back(" " + common::zeroPadded(n, 2) + ", " + categories[size_t(n)]);
    return lines;
}

std::string LocoTexts::categoryItem(int category) const
{
    if (category < 1 || category > kCategoryCount) {
        const std::string none = text(kNoCategoryText);
        return none.empty() ? kNoCategory : none;
    }
    return common::zeroPadded(category, 2) + "  " + categories[size_t(category)];
}

} // namespace locobase
