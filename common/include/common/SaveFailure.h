#pragma once

#include "common/AtomicFile.h"

#include <functional>
#include <string>

// A failed save told to the user in the program's language. Every program that saves keeps
// the same texts in its language file from its own save-failure base on (the table
// resources/tools/save_failure_table.py puts them there).
namespace common {

// The texts by their offset from the base.
enum class SaveText : int {
    NotWritten = 0,   // %1: the file
    NotReplaced,      // %1: the file
    OldNotKept,       // %1: the file
    NotSaved,         // %1: the file (a failure without a step)
    NoPermission,
    DiskFull,
    ReadOnly,
    FolderInTheWay,
    NoFolder,
    NameTooLong,
    DiskError,
    SystemError,      // %1: the system's error number
    Count
};
inline constexpr int kSaveTextCount = int(SaveText::Count);

// Each program's save-failure base in its language file (the tables that write the files
// use the same numbers; a test compares them).
inline constexpr int kSaveTextBaseDesk = 789;        // opsdesk_V4
inline constexpr int kSaveTextBaseTrackdraw = 1360;  // trackdraw_V4
inline constexpr int kSaveTextBaseRouteedit = 560;   // routeedit_V4
inline constexpr int kSaveTextBaseSchededit = 960;   // Fahrplan_V4 (message texts)
inline constexpr int kSaveTextBaseLocobase = 560;    // RorOD_V4
inline constexpr int kSaveTextBaseBusconf = 768;     // busconf_V4
inline constexpr int kSaveTextBaseHubmenu = 270;     // KALVORA_V4

// A program's language text by offset from its save-failure base.
using SaveTextLookup = std::function<std::string(int offset)>;

// "<what failed with the file>: <why>", from the program's texts (a text the program lacks
// is given in English). The file is the one the result names, else path.
std::string saveFailureText(const WriteResult &result, const SaveTextLookup &text, const std::string &path = {});

class LanguageTexts;
// The same with the UI texts of a program that keeps its texts in LanguageTexts.
std::string saveFailureText(const WriteResult &result, const LanguageTexts &texts, int base,
                            const std::string &path = {});

// The English wording of each text (what the English language files hold).
std::string saveTextEnglish(SaveText text);

} // namespace common
