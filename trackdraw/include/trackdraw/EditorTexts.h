#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"

#include <array>
#include <string>
#include <string_view>

// The editor's texts by number, from its language file "trackdraw_V4.Lang_DE" and siblings.
namespace trackdraw {

constexpr int kLastTextNumber = 1400;
// What a file reader skipped or changed: texts from here on (see common/ReadProblem.h).
constexpr int kReadProblemTextBase = 1201;
constexpr size_t kTextMaxChars = 500;
// Texts below this number lose their leading and trailing blanks when read.
constexpr int kFirstUntrimmedText = 100;

// "trackdraw_V4.Lang_DE", "_EN", "_IT", "_FR"; other languages count as German.
std::string languageFileName(int language);
// The help page of a language, below "Help/"; French has none and gets the English page.
std::string helpFileName(int language);

class EditorTexts {
public:
    // Text n, empty when the file had no line for it or n lies outside 1..1200 (texts above 1000 are the editor's own messages).
    const std::string &text(int n) const;

    // Replaces every text by the lines of a language file: "<number>,<text>". A line
    // without a comma, or whose number is not 1..1200, stores nothing (the latter is logged).
    void storeBytes(std::string_view bytes, const std::string &fileName, common::LogSink &log);

private:
    std::array<std::string, kLastTextNumber + 1> m_texts;
};

// The message of a file that could not be written: that it was not saved, and below it
// which file failed and why, in the editor's language (path: the file when the result
// names none).
std::string fileNotSavedMessage(const EditorTexts &texts, const std::string &path, const common::WriteResult &failed);

} // namespace trackdraw
