#pragma once

#include "common/SettingsModel.h"

#include <functional>
#include <string>
#include <vector>

// The editor's checks of the settings dialog before it applies it.
namespace trackdraw {

// Results of the checks: 10 all valid; else the failure found last decides.
enum SettingsCheckResult { SettingsValid = 10, BadStartPage = 1, BadDiagram = 2, BadTimetable = 3, BadSignalTime = 4,
                           BadBusLines = 5 };

struct EditorSettingsCheck {
    int result = SettingsValid;
    std::vector<common::SettingsProblem> problems; // in the order found
};

// The signal switching time as the editor reads it: digits and decimal points only, a
// value below 10 (an empty field is 0). A decimal comma is refused.
bool signalTimeAccepted(const std::string &text);

// The checks in their order: signal time (setup texts 101 and 102), start page 1..pageCount
// (103), the auto-load diagram (105 empty, 104 missing or empty) and timetable (107, 106),
// then the bus lines the link cannot serve (211, 212) as every program's dialog checks them.
// fileSize gives a file's size, -1 when it does not exist.
EditorSettingsCheck checkEditorSettings(const common::SettingsForm &form, int pageCount,
                                        const std::function<int64_t(const std::string &)> &fileSize);

} // namespace trackdraw
