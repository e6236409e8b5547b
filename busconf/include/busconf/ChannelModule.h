#pragma once

#include "busconf/ModuleTypes.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

// Type 0, the channel module: twenty channels, each an SX address with a function, three
// header rows and a further value. Two variants: split tables (channels 1..10 and 11..20 in
// two tables of their own functions) and a paired table (channels in left/right pairs).
namespace busconf::channel_module {

enum Variant : int { SplitTables = 13, PairedTable = 14 };

constexpr int kChannels = 20;
constexpr int kHeaders = 3;

// Text numbers of the function items: split tables base + code; the paired table base + code,
// with its own items for code 17 (channels) and 18 (header row 1).
constexpr int kSplitFunctionTexts = 150;
constexpr int kPairedFunctionTexts = 650;
constexpr int kPairedChannel17Text = 677;
constexpr int kPairedHeader18Text = 168;

// Answer tags beyond the register numbers.
constexpr int kVersionRefusedTag = 100;   // the version answer stops the read
constexpr int kRegister24CheckTag = 101;  // the paired table's last look at register 24

// Looks up a text by number (the item texts of the choices).
using TextLookup = std::function<std::string(int)>;

struct Row {
    std::string address;
    std::string function;   // the chosen item's whole text; empty: none chosen
};

struct Fields {
    std::array<Row, kChannels> channels{};
    std::array<Row, kHeaders> headers{};
    std::string extra;
};

// What a read shows beside the fields.
struct SplitView {
    std::string version;           // "  1.5"
    std::string firstRegister, secondRegister;
};

struct PairedView {
    std::string version;                       // "  2.00"
    std::array<std::string, 4> counts{};       // first row A, B; second row A, B
    std::array<bool, 4> countMismatch{};
    std::array<int, 10> pairLabels{};          // the text number of each row pair's kind; 0 none
    std::array<bool, 10> knownKind{};
    std::array<bool, kChannels> wrongKind{};
    bool headerWrongKind = false;              // header row 2 while the counts are in use
    int countA = 0, countB = 0;
    int register24Flag = -128;
    bool anyChannel = false;                   // a row answered with an address
};

// The text number of the item that a function code selects.
int splitFunctionText(int code);
int pairedChannelText(int code);
int pairedHeaderText(int header, int code);   // header 0..2

// ---- reading
ModuleSequence splitReadSequence();
void showSplitAnswer(const SequenceAnswer &answer, Fields &fields, SplitView &view, const TextLookup &text);
// 700 ms at 57600 baud or more, else 800 ms.
int64_t pairedPauseMs(int baud);
ModuleSequence pairedReadSequence(int baud);
void showPairedAnswer(const SequenceAnswer &answer, Fields &fields, PairedView &view, const TextLookup &text);
// The information shown after a paired read or program: 0 none, else its first text number
// (followed by the next one on a new line).
int pairedNotice(int register24Flag, bool anyChannel);

// ---- checks before programming
struct CheckResult {
    int field = -1;        // 0..19 a channel's address, 20..22 a header's address
    int title = 0, text = 0;
    bool stops = true;     // false: a warning that lets the programming go on
};
// The first refusal of the split tables, in table order.
std::optional<CheckResult> CheckSplitTables(const Fields &fields);
// The paired table: refusals of a channel, or the warning about header row 2.
std::optional<CheckResult> CheckPairedTable(const Fields &fields);

// ---- programming
ModuleSequence splitProgramSequence(const Fields &fields);
// rowCount: the rows written with a function code above 0.
ModuleSequence pairedProgramSequence(const Fields &fields, int &rowCount);

// ---- the settings file: a marker, 24 entries and the marker again
inline constexpr const char *kSplitMarker = "-8321-";
inline constexpr const char *kPairedMarker = "-8322-";
std::vector<std::string> settingsFileLines(const Fields &fields, Variant variant);
struct LoadedEntry {
    std::string address;
    int code = 0;
};
// The 24 entries of a file, each address without its surrounding blanks; nothing when its first
// line is not the marker of the variant.
std::optional<std::array<LoadedEntry, 24>> parseSettingsFile(const std::vector<std::string> &lines, Variant variant);

} // namespace busconf::channel_module
