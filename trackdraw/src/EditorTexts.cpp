/*
 * Supplies the editor's numbered interface texts, its language and help file names, and the
 * message for a failed save. A language file is read as lines of number, comma and text, and the
 * texts land in a table indexed by that number. Lookups outside the table give an empty string, so
 * callers need no range check.
 */
#include "trackdraw/EditorTexts.h"

#include "common/SaveFailure.h"

#include "common/LanguageTexts.h"
#include "common/TextLines.h"
#include "common/Val.h"

namespace trackdraw {

namespace {

// At most maxChars characters of a UTF-8 text.
std::string firstCharacters(std::string_view utf8, size_t maxChars)
{
    // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
    // between characters: "äb" with maxChars 1 gives the two bytes of "ä".
    size_t chars = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (chars == maxChars)
                return std::string(utf8.substr(0, i));
            ++chars;
        }
    }
    return std::string(utf8);
}

std::string withoutBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

std::string languageFileName(int language)
{
    return common::programLanguageFileName("trackdraw", language);
}

std::string helpFileName(int language)
{
    switch (language) {
    case common::LanguageEnglish: return "trackdrawV3_EN.html";
    case common::LanguageItalian: return "trackdrawV3_IT.html";
    case common::LanguageFrench: return "trackdrawV3_EN.html";
    default: return "trackdrawV3.html";
    }
}

const std::string &EditorTexts::text(int n) const
{
    static const std::string empty;
    // Gives a reference into the table, whose content the next storeBytes replaces.
    return n >= 1 && n <= kLastTextNumber ? m_texts[static_cast<size_t>(n)] : empty;
}

void EditorTexts::storeBytes(std::string_view bytes, const std::string &fileName, common::LogSink &log)
{
    // Texts from an earlier language go first, so a number lacking in the new file reads as empty.
    m_texts.fill({});
    const std::vector<std::string> lines = common::decodeTextLines(bytes, common::TextEncoding::Detect);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Splits at the first comma, so later commas stay part of the text.
        const size_t comma = line.find(',');
        if (comma == std::string_view::npos)
            continue;
        const int64_t number = common::Val(line.substr(0, comma));
        if (number < 1 || number > kLastTextNumber) {
            log.log(fileName + " line " + std::to_string(i + 1) + ": text number " + std::to_string(number) +
                    " outside 1.." + std::to_string(kLastTextNumber) + "; line skipped");
            continue;
        }
        // The cut comes before trimming, so leading blanks use up part of kTextMaxChars. A
        // repeated number replaces the earlier text.
        std::string text = firstCharacters(line.substr(comma + 1), kTextMaxChars);
        m_texts[static_cast<size_t>(number)] = number < kFirstUntrimmedText ? withoutBlanks(text) : std::move(text);
    }
}

std::string fileNotSavedMessage(const EditorTexts &texts, const std::string &path, const common::WriteResult &failed)
{
    constexpr int kTextFileNotSaved = 1182;
    const std::string reason = common::saveFailureText(
        failed, [&texts](int offset) { return texts.text(common::kSaveTextBaseTrackdraw + offset); }, path);
    return texts.text(kTextFileNotSaved) + "\n\n" + reason;
}

} // namespace trackdraw
