#pragma once

#include "buslink/BusLink.h"
#include "common/GeneralPreferences.h"
#include "common/ReadProblem.h"
#include "common/SettingsModel.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace buslink {

// The general preferences' bus-line map and COM-port set-up into the link's tables.
void applyLinkSettings(BusLink &link, const common::GeneralPreferences &prefs);

// The interface kind of an interface row 0..6 (None for another row).
InterfaceKind interfaceKindOfRow(int row);

// Whether two lines of one port read and write the same SX bus: every line of a one-bus
// interface, the lines of a two-bus interface on the same SX bus. The station's lines are its
// two buses by their numbers (lineCarried), never one bus.
bool linesShareOneBus(InterfaceKind kind, bool sxBusA, bool sxBusB);

// A bus line the link cannot serve as set: an enabled line 2..8 on the command station's port
// (the station carries bus 0 and 1 only), or an enabled line on the same SX bus of a port as
// an enabled line before it (its objects would read the other line's bytes).
struct BusLineClash {
    enum class Kind { NotCarried, SharesBus };
    Kind kind = Kind::NotCarried;
    int line = 0;
    int port = 0;
    int otherLine = 0;   // SharesBus: the line before it on that bus
};
// Every clash of the map with the ports' interface rows (index port - 1), in line order.
std::vector<BusLineClash> busLineClashes(const std::array<common::BusLineMapEntry, common::kBusLineCount> &lines,
                                         const std::array<int, common::kComPortCount> &portRows);
std::vector<BusLineClash> busLineClashes(const common::GeneralPreferences &prefs);
// The clash in words, from a text with %1 line, %2 port and %3 the other line (NotCarried
// texts use %1 and %2 only).
std::string busLineClashText(const BusLineClash &clash, const std::string &notCarriedText,
                             const std::string &sharesBusText);

// What a program says of the bus lines of the preferences it read that the link cannot serve:
// one line per clash, from its texts at base (a line the station does not carry) and base + 1
// (a line on another's SX bus). The preferences keep the lines as written.
std::vector<std::string> busLineClashTexts(const common::GeneralPreferences &prefs,
                                           const std::function<std::string(int)> &text, int base);
inline constexpr int kClashTextBaseDesk = 1224;      // opsdesk_V4
inline constexpr int kClashTextBaseHubmenu = 300;    // KALVORA_V4
inline constexpr int kClashTextBaseBusconf = 800;    // busconf_V4
inline constexpr int kClashTextBaseLocobase = 580;   // RorOD_V4
inline constexpr int kClashTextBaseTrackdraw = 1392; // trackdraw_V4

// The settings dialog's check of the bus-line page against the COM-port page: every clash as
// its message (setup text 211 or 212) on the clashing line's port box "Bus<n>Com".
std::vector<common::SettingsProblem> busLineProblems(const common::SettingsForm &form);
constexpr int kNotCarriedSetupText = 211;
constexpr int kSharesBusSetupText = 212;

} // namespace buslink
