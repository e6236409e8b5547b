#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"

#include <array>
#include <string>
#include <string_view>

// routeedit's texts by number, its own preference file and its help pages.
namespace routeedit {

constexpr int kTextLast = 600; // texts 0..600
// What a file reader skipped or changed: texts from here on (see common/ReadProblem.h).
constexpr int kReadProblemTextBase = 401;
// "Route %1: signal %2 cannot show %3", and the aspect names Hp0, Hp1, Hp2, Sh1 (from 207).
constexpr int kTextUnshownAspect = 598;
constexpr int kTextFirstAspect = 207;
inline constexpr const char *kPreferenceFileName = "QX_PREF_routeedit_V3.pref";
inline constexpr const char *kLanguageGroup = "Sprache";
inline constexpr const char *kLanguageKey = "Sprache";

// "routeedit_V4.Lang_DE" .. "_FR" for languages 1..4.
std::string languageFileName(int language);

// The language kept in the preference file; a missing file or key, and any value outside
// 1..4, give 1 (German).
int readLanguage(const std::string &preferencePath, common::LogSink &log);
// Writes the preference file anew: group "Sprache", key "Sprache" = language.
common::WriteResult writeLanguage(const std::string &preferencePath, int language);

// The help page of a language below the folder "Help/": German, English and Italian
// have their own; French gets the English page.
std::string helpFileName(int language);

class RouteEditTexts {
public:
    // Text n, empty outside 0..400 or when the file had none.
    const std::string &text(int n) const;

    // The lines of a language file: blank lines are skipped; the number before the
    // first "," is the text number and the text follows the comma; numbers outside
    // 0..400 are skipped with a log line. Texts not in the file keep their value.
    void storeBytes(std::string_view bytes, const std::string &fileName, common::LogSink &log);

private:
    std::array<std::string, kTextLast + 1> m_texts;
};

} // namespace routeedit
