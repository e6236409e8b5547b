#pragma once

#include "common/LanguageFileChoice.h"
#include "common/Log.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The texts a program shows, by number, from its language files and the help-text table.
namespace common {

// Languages by number, as the preferences store them.
enum : int8_t { LanguageGerman = 1, LanguageEnglish = 2, LanguageItalian = 3, LanguageFrench = 4 };

constexpr int kUiTextLast = 800;      // UiTexts 0..800
// Texts 801..1499 sit in ExtraTexts at number - 801: the shipped tables end at 1001, the
// texts added since then are numbered from 1100 on.
constexpr int kExtraTextFirst = 801;
constexpr int kExtraTextLast = 1499;
// The texts of a damaged language file (unreadable, a bad line, a missing text) in the
// program language files read by LanguageTexts.
constexpr int kLanguageFileDamageText = 1450;
constexpr int kSetupTextLast = 300;   // SetupTexts 0..300
constexpr int kHtxTextLast = 511;     // HtxTexts 1..511 (entry 0 stays empty)
constexpr size_t kProgramTextMaxChars = 500;
constexpr size_t kSetupTextMaxChars = 200;

// Title of every message box the loaders ask for.
inline constexpr const char *kLanguageErrorTitle = "Error";
inline constexpr const char *kHtxFileName = "KALVORA.htx";

// "DE", "EN", "IT", "FR": the end of the language files' names and the folder of the
// resources shipped per language; language outside 1..4 counts as German.
const char *languageSuffix(int language);
// "<program>_V4.Lang_DE" and its siblings; language outside 1..4 counts as German.
std::string programLanguageFileName(const std::string &programWord, int language);
// "Setup_V4.Lang_DE" and its siblings.
std::string setupLanguageFileName(int language);

// What a load wants the operator to see: each message is shown in a box titled "Error".
struct LanguageLoadReport {
    bool loaded = false;                 // a file was opened and read
    std::vector<std::string> messages;
    // The copy of the program language file that was read (without its bytes); its damage
    // is set when the data folder's copy was damaged and the shipped one was read instead.
    LanguageFileChoice file;
};

// The program's text tables and their loaders. Texts are UTF-8; the files are code page
// 1252 (a file starting with a UTF-8 byte-order mark is read as UTF-8).
class LanguageTexts {
public:
    // Finds the file to open for a name (the data folder first, then the shipped
    // resources); returns an empty path when there is none.
    using FileLocator = std::function<std::string(const std::string &name)>;

    explicit LanguageTexts(std::string programWord = "opsdesk");

    std::array<std::string, kUiTextLast + 1> UiTexts;
    std::array<std::string, kExtraTextLast - kExtraTextFirst + 1> ExtraTexts;
    std::array<std::string, kSetupTextLast + 1> SetupTexts;
    std::array<std::string, kHtxTextLast + 1> HtxTexts;

    const std::string &programWord() const { return m_programWord; }
    int8_t currentLanguage() const { return m_language; }
    // Values outside 1..4 are refused (the language stays).
    bool setCurrentLanguage(int language);

    // Without a locator the name is opened as given (relative to the current directory).
    void setFileLocator(FileLocator locator) { m_locator = std::move(locator); }
    // Chooses the copy of the program language file to read (see chooseLanguageFile) from
    // its name and the highest text number; without one the locator's file is read as it is.
    using FileChooser = std::function<LanguageFileChoice(const std::string &name, int highest)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    // UI text n: UiTexts for 0..800, ExtraTexts for 801..1499, empty otherwise.
    const std::string &uiText(int n) const;
    const std::string &setupText(int n) const;
    const std::string &htxText(int n) const;

    // The program language file of the current language into UiTexts and ExtraTexts.
    // A missing file other than German is reported and German is tried instead
    // (the current language becomes German); a missing German file leaves the texts.
    LanguageLoadReport LoadLanguageFile(LogSink &log = NullLog::instance());
    // The settings-dialog language file of the current language into SetupTexts.
    // No fall-back: a missing file is reported and the texts stay.
    LanguageLoadReport LoadSetupLanguageFile(LogSink &log = NullLog::instance());
    // "KALVORA.htx" into HtxTexts. A missing file is only written to the operation log.
    bool LoadHtxTextTable(LogSink &operationLog, LogSink &log = NullLog::instance());

    // The line rules of the three files, on bytes already read; fileName names the file
    // in log lines about skipped lines.
    void storeProgramLanguageBytes(std::string_view bytes, const std::string &fileName, LogSink &log);
    void storeSetupLanguageBytes(std::string_view bytes, const std::string &fileName, LogSink &log);
    void storeHtxBytes(std::string_view bytes);

private:
    std::string locate(const std::string &name) const;

    std::string m_programWord;
    int8_t m_language = LanguageGerman;
    FileLocator m_locator;
    FileChooser m_chooser;
};

} // namespace common
