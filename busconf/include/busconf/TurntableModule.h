#pragma once

#include "busconf/ModuleTypes.h"

#include "common/AtomicFile.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// Type 2, the turntable module: its settings (registers 1..3), the steps between its 48 track
// positions (a full turn is 38400 steps) and the output pattern of each position (registers
// 10..57), and the live commands that turn it.
namespace busconf::turntable_module {

constexpr int kPositions = 48;
constexpr int kFullTurn = 38400;
constexpr float kDegreesPerStep = 0.009375f;

enum Variant : int { Settings = 9, TrackSteps = 10, TrackPatterns = 11, Drive = 12 };

// Text numbers the commands show.
constexpr int kOverSumTitle = 530;
constexpr int kOverSumText = 531;
constexpr int kDrivingText = 532;
constexpr int kStepsUnsetText = 627;
constexpr int kEchoMissingTag = 549;      // the module did not take a step command
constexpr int kStepUnfinishedTag = 550;   // the module did not finish a step

// ---- settings: address, settings 2..4, the two read-outs and the version (2169..2175)
struct SettingsFields {
    std::string address, setting2, setting3, setting4, readout1, readout2, version;
};
ModuleSequence settingsReadSequence();
void showSettingsAnswer(const SequenceAnswer &answer, SettingsFields &fields);
ModuleSequence settingsProgramSequence(const SettingsFields &fields);

// ---- the step table
using Table = std::array<std::string, kPositions>;
struct StepSums {
    std::array<std::string, kPositions> angles{};   // five decimals
    std::array<bool, kPositions> zero{};
    std::string sum, angleSum;
    int total = 0;
    bool lastStepSet = false;   // the last step is not zero
};
StepSums sumSteps(const Table &steps);
struct StepCheck {
    StepSums sums;
    bool warned = false;        // the sum went above a full turn
    bool dropped = false;       // the last character of the field changed last was removed
};
// The sums of the table; a sum above a full turn is warned about once, and the last character
// of the field changed last (-1: none) is removed once. A sum that stays too high is left as
// it is, coloured, and the programming refuses it.
StepCheck CheckTrackSteps(Table &steps, int lastChanged);
// The steps from the first zero step to the end, so that the sum is a full turn.
void FillRemainingSteps(Table &steps);

// Registers 10..57 of the step or pattern table, the answer under the register; the
// table's field of each register is coloured while it is asked.
ModuleSequence tableReadSequence(Variant variant);
std::string stepFromAnswer(const SequenceAnswer &answer);
std::string patternFromAnswer(const SequenceAnswer &answer);
// Nothing when the last step is zero or the sum is above a full turn.
std::optional<ModuleSequence> stepsProgramSequence(const Table &steps);
ModuleSequence patternsProgramSequence(const Table &patterns);
int patternByte(const std::string &pattern);

// The table files: one field per line. Loading fills from the first field until the file or
// the table ends (at least one line, so an empty file empties the first field). A line that
// is no step (up to four digits) or no pattern (up to eight binary digits) leaves its field
// as it was; their count comes back.
std::vector<std::string> tableFileLines(const Table &table);
int loadTableLines(const std::vector<std::string> &lines, Table &table, bool patterns);

// ---- live commands
// Position p: the module's address := p + 192, then until the module clears bit 7. Nothing
// when the address is not 1..111.
ModuleSequence driveSequence(int address, int position);

struct LivePlan {
    int refusalTitle = 0, refusalText = 0;   // refused: nothing is sent
    int steps = 0;                            // the step button asks first when above 1
    ModuleSequence sequence;
};
// Buttons: 0 the first function (16), 1 the step (128 per step, echoed and finished by the
// module), 2 the setting from the count (32), 3 the second function (64).
enum LiveButton : int { FunctionA = 0, Step = 1, SetCount = 2, FunctionB = 3 };
LivePlan livePlan(LiveButton button, const std::string &countField);

// ---- the settings file: one group and five keys
struct SettingsFileNames {
    std::string group;
    std::array<std::string, 4> keys;
};
inline constexpr const char *kTrackCountKey = "Gleiszahl";
common::WriteResult saveSettingsFile(const std::string &path, const SettingsFileNames &names,
                                     const SettingsFields &fields);
// Keys of any of the languages are taken; missing keys give 0 (48 tracks). False: the file
// cannot be read.
bool loadSettingsFile(const std::string &path, const std::vector<SettingsFileNames> &languages,
                      SettingsFields &fields);

} // namespace busconf::turntable_module
