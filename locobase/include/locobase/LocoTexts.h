#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The texts of the loco database program: its language file "RorOD_V4.Lang_XX" with the
// form's texts and the choice lists, and the category names of "LokKategorien.dat".
namespace locobase {

constexpr const char *kCategoryFileName = "LokKategorien.dat";
constexpr int kCategoryCount = 20;
constexpr int kCategoryNameLength = 40;   // characters of a category name
constexpr int kChoiceListSize = 31;   // lists A, B and C
constexpr int kUnitListSize = 21;     // list D

// The caption of the buttons that cancel a dialog or a running operation.
constexpr int kCancelText = 386;

// "RorOD_V4.Lang_DE" and its siblings; a language outside 1..4 counts as German.
std::string locoLanguageFileName(int language);

// The note at a text field that refused a character code page 1252 cannot hold ("%1": the
// character).
constexpr int kCp1252RefusalText = 357;
// Decoder programming refused while the throttle is open.
constexpr int kCloseThrottleFirstText = 412;
// The texts of a damaged language file in the data folder: unreadable, a bad line, a
// missing text.
constexpr int kLanguageFileDamageText = 1450;
// The highest number of the language file.
constexpr int kLocoTextLast = 1469;

struct LocoTexts {
    std::array<std::string, kLocoTextLast + 1> ui;        // language lines 0..599, 1450..1469
    std::array<std::string, kChoiceListSize> listA;       // 600..630: choices of the type field
    std::array<std::string, kChoiceListSize> listB;       // 700..730
    std::array<std::string, kChoiceListSize> listC;       // 800..830
    std::array<std::string, kUnitListSize> listD;         // 680..690: units of the decimal value
    std::array<std::string, kCategoryCount + 1> categories;   // 1..20; 0 stays empty

    const std::string &text(int n) const;
    // The name of a decoder format 0..10 in the user's language (language lines 370..380),
    // the format table's own name where the language file has none.
    std::string formatName(int format) const;

    // A language file's lines (UTF-8). A line's number is the value before its first ",",
    // its text starts at the sixth character; blank lines and numbers without a place are
    // skipped.
    void storeLanguageLines(const std::vector<std::string> &lines);
    // The lines of "LokKategorien.dat": numbers 1..20 before the first "," set that name (text
    // from the sixth character, at most kCategoryNameLength characters); other lines are ignored.
    void storeCategoryLines(const std::vector<std::string> &lines);
    // The 20 lines the exit writes: " 07, name".
    std::vector<std::string> categoryLines() const;
    // The category combo's item of a category number: "07  name"; for 0 and numbers outside
    // 1..20 the language's item of no category ("00 - keine" without a language file).
    std::string categoryItem(int category) const;
};

// The text of a line from its sixth character on (characters, not bytes).
std::string textFromSixthCharacter(std::string_view utf8Line);

} // namespace locobase
