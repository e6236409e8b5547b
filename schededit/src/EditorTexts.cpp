/*
 * Maps a language number to its file names and keeps a table of numbered texts, which
 * storeLanguageBytes() fills from lines of the form number, comma, text.
 */
#include "schededit/EditorTexts.h"

#include "TextCut.h"

#include "common/TextLines.h"
#include "common/Val.h"

namespace schededit {

namespace {

const char *suffixOf(int language)
{
    switch (language) {
    case 2: return "EN";
    case 3: return "IT";
    case 4: return "FR";
    default: return "DE";
    }
}

} // namespace

std::string EditorTexts::languageFileName(int language)
{
    return std::string("Fahrplan_V4.Lang_") + suffixOf(language);
}

std::string EditorTexts::overlayFileName(int language)
{
    return std::string("Kommandos_V4.Lang_") + suffixOf(language);
}

// Slots run from 1 to kLast inclusive; other numbers give a reference to a static empty string,
// which stays valid.
const std::string &EditorTexts::text(int n) const
{
    static const std::string empty;
    return n >= 1 && n <= kLast ? m_texts[size_t(n)] : empty;
}

void EditorTexts::storeLanguageBytes(std::string_view bytes)
{
    for (const std::string &line : common::decodeTextLines(bytes, common::TextEncoding::Detect)) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        const int64_t number = common::Val(std::string_view(line).substr(0, comma));
        if (number < 1 || number > kLast)
            continue;
        // The rest after the comma (at most 500 characters) from its second character on.
        const std::string rest = characters(std::string_view(line).substr(comma + 1), 1, 500);
        // The character right after the comma is dropped: "12, Open" stores "Open" in slot 12. A
        // repeated number overwrites, and numbers the bytes don't mention keep their text.
        m_texts[size_t(number)] = characters(rest, 2, kMaxChars);
    }
}

} // namespace schededit
