/*
 * Loads the program, setup and HTX texts from language files into fixed tables and hands them out
 * by number. Each loader builds or takes a file name, finds and reads the file, and passes the
 * bytes to a store method that splits them into lines by that file's own layout. The current
 * language selects the file name for program and setup texts, and loading the program texts can
 * change it. The getters return an empty text for a number outside their table.
 */
#include "common/LanguageTexts.h"

#include "common/AtomicFile.h"
#include "common/Cp1252.h"
#include "common/TextLines.h"

#include <limits>

namespace common {

namespace {

constexpr size_t kMaxLanguageFileBytes = 16u * 1024u * 1024u;

// The number at the front of a text: blanks and tabs skipped, an optional sign, then the
// digits up to the first non-digit. No digits gives 0; huge values saturate (and so fall
// outside every table).
int64_t leadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The test comes before the multiplication: any value that passes can take ten times
        // itself plus 9 without overflowing. The saturated maximum can also be negated without
        // overflow.
        if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) {
            value = std::numeric_limits<int64_t>::max();
            break;
        }
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// The first maxChars characters of a UTF-8 text.
std::string firstCharacters(std::string_view utf8, size_t maxChars)
{
    size_t pos = 0;
    for (size_t count = 0; pos < utf8.size() && count < maxChars; ++count) {
        size_t len = utf8SequenceLength(static_cast<unsigned char>(utf8[pos]));
        // A sequence cut off at the end of the text would step past it, so the position is held at
        // the size. Counting characters instead of bytes means a multi-byte letter is never split
        // by the limit.
        pos = std::min(utf8.size(), pos + len);
    }
    return std::string(utf8.substr(0, pos));
}

void logSkipped(LogSink &log, const std::string &fileName, size_t lineIndex, int64_t number)
{
    log.log(fileName + ", line " + std::to_string(lineIndex + 1) + ": text number " + std::to_string(number) +
            " lies outside the table; line skipped");
}

} // namespace

// Any number without a case of its own gets the German suffix, so a file name can always be
// formed.
const char *languageSuffix(int language)
{
    switch (language) {
    case LanguageEnglish:
        return "EN";
    case LanguageItalian:
        return "IT";
    case LanguageFrench:
        return "FR";
    default:
        return "DE";
    }
}

std::string programLanguageFileName(const std::string &programWord, int language)
{
    // For the word "Abc" and Italian this gives "Abc_V4.Lang_IT".
    return programWord + "_V4.Lang_" + languageSuffix(language);
}

std::string setupLanguageFileName(int language)
{
    return std::string("Setup_V4.Lang_") + languageSuffix(language);
}

LanguageTexts::LanguageTexts(std::string programWord) : m_programWord(std::move(programWord)) {}

bool LanguageTexts::setCurrentLanguage(int language)
{
    // A number out of range leaves the current language as it was. The check relies on German
    // being the lowest and French the highest language constant.
    if (language < LanguageGerman || language > LanguageFrench)
        return false;
    m_language = static_cast<int8_t>(language);
    return true;
}

// Two tables share one number range: the extra texts start at kExtraTextFirst, which is entry 0 of
// ExtraTexts. A number in a gap between the tables gives the empty text. The reference points into
// the table, so a later load can change the text behind it.
const std::string &LanguageTexts::uiText(int n) const
{
    static const std::string empty;
    if (n >= 0 && n <= kUiTextLast)
        return UiTexts[static_cast<size_t>(n)];
    if (n >= kExtraTextFirst && n <= kExtraTextLast)
        return ExtraTexts[static_cast<size_t>(n - kExtraTextFirst)];
    return empty;
}

const std::string &LanguageTexts::setupText(int n) const
{
    static const std::string empty;
    return n >= 0 && n <= kSetupTextLast ? SetupTexts[static_cast<size_t>(n)] : empty;
}

const std::string &LanguageTexts::htxText(int n) const
{
    static const std::string empty;
    return n >= 0 && n <= kHtxTextLast ? HtxTexts[static_cast<size_t>(n)] : empty;
}

// Without a locator the bare name serves as the path. The loaders treat an empty path as a file
// that was not found.
std::string LanguageTexts::locate(const std::string &name) const
{
    return m_locator ? m_locator(name) : name;
}

// Nothing is cleared first: numbers the file does not mention keep their former text, and of two
// lines with the same number the later one wins.
void LanguageTexts::storeProgramLanguageBytes(std::string_view bytes, const std::string &fileName, LogSink &log)
{
    std::vector<std::string> lines = decodeTextLines(bytes, TextEncoding::Detect);
    if (lines.empty())
        lines.emplace_back();   // an empty file still yields one (empty) line
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        size_t comma = line.find(',');
        if (comma == std::string::npos) {
            // A line without a comma, blank ones included, goes to text 0 from its first
            // character, so the last such line decides that text unless a numbered line follows.
            UiTexts[0] = firstCharacters(line, kProgramTextMaxChars);
            continue;
        }
        int64_t number = leadingNumber(std::string_view(line).substr(0, comma));
        // Only the first comma separates: "12,Open, then close" stores "Open, then close" under
        // 12. UI texts keep their outer blanks, whereas extra texts are trimmed.
        std::string text = firstCharacters(std::string_view(line).substr(comma + 1), kProgramTextMaxChars);
        if (number >= 0 && number <= kUiTextLast)
            UiTexts[static_cast<size_t>(number)] = std::move(text);
        else if (number >= kExtraTextFirst && number <= kExtraTextLast)
            ExtraTexts[static_cast<size_t>(number - kExtraTextFirst)] = trim(text);
        else
            logSkipped(log, fileName, i, number);
    }
}

void LanguageTexts::storeSetupLanguageBytes(std::string_view bytes, const std::string &fileName, LogSink &log)
{
    std::vector<std::string> lines = decodeTextLines(bytes, TextEncoding::Detect);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        // Columns are characters: the number in columns 1..3, the text from column 5.
        std::string numberColumns = firstCharacters(line, 3);
        // The fourth column is skipped whatever it holds. The head is measured in bytes after
        // being counted in characters, so the cut is right for multi-byte letters too: "012 Save"
        // gives number 12 and text "Save". A line of four characters or fewer stores an empty
        // text.
        std::string head = firstCharacters(line, 4);
        int64_t number = leadingNumber(numberColumns);
        if (number < 0 || number > kSetupTextLast) {
            logSkipped(log, fileName, i, number);
            continue;
        }
        std::string_view rest = std::string_view(line).substr(head.size());
        SetupTexts[static_cast<size_t>(number)] = firstCharacters(rest, kSetupTextMaxChars);
    }
}

void LanguageTexts::storeHtxBytes(std::string_view bytes)
{
    std::vector<std::string> lines = decodeTextLines(bytes, TextEncoding::Detect);
    // The line position is the number: the first line becomes text 1, and entry 0 is not written.
    // Lines beyond the table are ignored, and a short file leaves the remaining entries as they
    // were.
    for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(kHtxTextLast); ++i)
        HtxTexts[i + 1] = std::move(lines[i]);
}

LanguageLoadReport LanguageTexts::LoadLanguageFile(LogSink &log)
{
    LanguageLoadReport report;
    // Runs at most twice: if the file of another language fails, the language is set to German and
    // the search starts again. That switch lasts after the call, so a setup file loaded later uses
    // the German name as well. A fallback that succeeds returns loaded as true with the first
    // failure still in messages.
    for (;;) {
        const std::string name = programLanguageFileName(m_programWord, m_language);
        // A chooser takes the place of the locator and the direct read. The highest number it is
        // given is that of the extra texts.
        if (m_chooser) {
            LanguageFileChoice choice = m_chooser(name, kExtraTextLast);
            if (choice.ok()) {
                storeProgramLanguageBytes(choice.bytes, name, log);
                // The bytes are dropped once stored, so the report keeps the path and damage
                // details without carrying the whole file.
                choice.bytes.clear();
                report.file = std::move(choice);
                report.loaded = true;
                return report;
            }
            report.messages.push_back("Language file not found: " + name);
            log.log(report.messages.back());
            if (m_language <= LanguageGerman)
                return report;
            m_language = LanguageGerman;
            continue;
        }
        const std::string path = locate(name);
        ReadResult file;
        if (!path.empty())
            file = readFileBytes(path, kMaxLanguageFileBytes);
        if (file.ok) {
            storeProgramLanguageBytes(file.bytes, name, log);
            report.loaded = true;
            return report;
        }
        if (path.empty() || file.missing)
            report.messages.push_back("Language file not found: " + name);
        else
            report.messages.push_back(file.error);
        log.log(report.messages.back());
        if (m_language <= LanguageGerman)
            return report;
        m_language = LanguageGerman;
    }
}

// There is no fallback to German here; on failure the setup table stays untouched and the report
// holds the reason.
LanguageLoadReport LanguageTexts::LoadSetupLanguageFile(LogSink &log)
{
    LanguageLoadReport report;
    const std::string name = setupLanguageFileName(m_language);
    const std::string path = locate(name);
    ReadResult file;
    if (!path.empty())
        file = readFileBytes(path, kMaxLanguageFileBytes);
    if (!file.ok) {
        if (path.empty() || file.missing)
            report.messages.push_back("File   " + name + "   Not found!");
        else
            report.messages.push_back(file.error);
        log.log(report.messages.back());
        return report;
    }
    storeSetupLanguageBytes(file.bytes, name, log);
    report.loaded = true;
    return report;
}

bool LanguageTexts::LoadHtxTextTable(LogSink &operationLog, LogSink &log)
{
    const std::string path = locate(kHtxFileName);
    ReadResult file;
    if (!path.empty())
        file = readFileBytes(path, kMaxLanguageFileBytes);
    if (!file.ok) {
        // The message is worded with program texts 19 and 18, so the program language file has to
        // be loaded earlier for it to appear in the current language.
        operationLog.log(uiText(19) + "   " + kHtxFileName + uiText(18));
        if (!path.empty() && !file.missing)
            log.log(file.error);
        return false;
    }
    storeHtxBytes(file.bytes);
    return true;
}

} // namespace common
