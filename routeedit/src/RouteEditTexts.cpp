/*
 * Supplies the program's texts by number and keeps the language choice in a preference file. A
 * text file's bytes are split into numbered lines and stored in one table, which the lookup then
 * reads; a bad language setting falls back to German.
 */
#include "routeedit/RouteEditTexts.h"

#include "common/LanguageTexts.h"
#include "common/PrefFile.h"
#include "common/TextLines.h"
#include "common/Val.h"

namespace routeedit {

std::string languageFileName(int language)
{
    return common::programLanguageFileName("routeedit", language);
}

int readLanguage(const std::string &preferencePath, common::LogSink &log)
{
    common::PrefFile file;
    const auto loaded = file.load(preferencePath, log);
    if (!loaded.ok()) {
        if (!loaded.error.empty())
            log.log(loaded.error);
        return common::LanguageGerman;
    }
    file.selectGroup(kLanguageGroup);
    // A missing entry reads as German. A stored 0 also ends as German but without a log line,
    // unlike other values outside the range.
    const int64_t language = file.readInteger(kLanguageKey, common::LanguageGerman);
    if (language < common::LanguageGerman || language > common::LanguageFrench) {
        if (language != 0)
            log.log(preferencePath + ": language " + std::to_string(language) + " outside 1..4; German is used");
        return common::LanguageGerman;
    }
    return static_cast<int>(language);
}

common::WriteResult writeLanguage(const std::string &preferencePath, int language)
{
    common::PrefWriter writer;
    writer.group(kLanguageGroup);
    // The number is written as given; readLanguage does the range check when it is read back.
    writer.writeInteger(kLanguageKey, language);
    return writer.save(preferencePath);
}

std::string helpFileName(int language)
{
    switch (language) {
    case common::LanguageGerman: return "routeeditV3.html";
    case common::LanguageItalian: return "routeeditV3_IT.html";
    default: return "routeeditV3_EN.html";
    }
}

const std::string &RouteEditTexts::text(int n) const
{
    // The result is a reference, so the answer for a number out of range needs a string that
    // outlives the call.
    static const std::string empty;
    return n >= 0 && n <= kTextLast ? m_texts[static_cast<size_t>(n)] : empty;
}

void RouteEditTexts::storeBytes(std::string_view bytes, const std::string &fileName, common::LogSink &log)
{
    const std::vector<std::string> lines = common::decodeTextLines(bytes, common::TextEncoding::Detect);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        // Only the first comma separates, so "12,Save, then close" stores "Save, then close" as
        // text 12. A later line with the same number replaces the earlier one, and numbers the
        // bytes don't mention keep their text.
        const size_t comma = line.find(',');
        const auto number = common::parseInteger(std::string_view(line).substr(0, comma), 0, kTextLast);
        if (comma == std::string::npos || !number) {
            log.log(fileName + " line " + std::to_string(i + 1) + ": no text number 0.." +
                    std::to_string(kTextLast) + "; line skipped");
            continue;
        }
        m_texts[static_cast<size_t>(*number)] = line.substr(comma + 1);
    }
}

} // namespace routeedit
