#pragma once

#include "common/Log.h"

#include <array>
#include <string>
#include <string_view>

namespace schededit {

// The editor's texts by number from "Fahrplan_V4.Lang_DE" and its siblings: menu texts
// 1..99 (menus, tool tips, titles, labels), message texts 100..800 and what a file reader
// skipped or changed from kReadProblemTextBase on (see common/ReadProblem.h).
class EditorTexts {
public:
    static constexpr int kLast = 1000;
    static constexpr int kReadProblemTextBase = 801;
    static constexpr size_t kMaxChars = 200;

    // The file of language 1..4 (German, English, Italian, French); other values give German.
    static std::string languageFileName(int language);
    // The command-text overlay of the language.
    static std::string overlayFileName(int language);

    // Text n, empty when n is outside 1..1000 or the file had none.
    const std::string &text(int n) const;

    // Takes the lines of a language file (code page 1252 bytes): "number,", one character
    // that is skipped, the text (at most 200 characters). Numbers outside 1..1000 and lines
    // without a comma are ignored. Texts the file does not hold keep their value.
    void storeLanguageBytes(std::string_view bytes);

private:
    std::array<std::string, kLast + 1> m_texts;
};

} // namespace schededit
