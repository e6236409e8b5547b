/*
 * Copies the line and port preferences into the link and finds bus lines that cannot work side by
 * side on one COM port. The check itself is busLineClashes, which works on plain arrays and
 * returns numbers without wording. Stored preferences and the settings form both pass through it,
 * so they follow the same rules. The remaining functions only turn its result into finished texts
 * or into problems tied to a form field.
 */
#include "buslink/LinkSettings.h"

#include "common/ReadProblem.h"

namespace buslink {

// Lines count from 0 and ports from 1, hence the two loop forms. The second loop relies on
// prefs.comPort giving an entry for every port from 1 to kComPortCount.
void applyLinkSettings(BusLink &link, const common::GeneralPreferences &prefs)
{
    for (int line = 0; line < common::kBusLineCount; ++line) {
        const auto &src = prefs.busLineMap[size_t(line)];
        auto &dst = link.busLine(line);
        dst.comPort = src.comPort;
        dst.enabled = src.enabled;
        dst.sxBus = src.sxBus;
    }
    for (int port = 1; port <= common::kComPortCount; ++port) {
        const auto *src = prefs.comPort(port);
        auto &dst = link.comPortInfo(port);
        dst.baudChoice = src->baudChoice;
        dst.row = src->interfaceRow;
        dst.used = src->used;
    }
}

InterfaceKind interfaceKindOfRow(int row)
{
    // A row outside the table, such as -1, gives None, and None leads to no clash in the checks
    // below.
    return row >= 0 && row < int(interfaceTypes().size()) ? interfaceTypes()[size_t(row)].kind : InterfaceKind::None;
}

bool linesShareOneBus(InterfaceKind kind, bool sxBusA, bool sxBusB)
{
    // With Mc2004, two lines that both have sxBus 0 share a bus, while 0 and 1 are separate.
    switch (kind) {
    case InterfaceKind::SxTwoByte:
    case InterfaceKind::SxTwoByteFast:
        return true;   // the lines of a two-byte interface are its one bus
    case InterfaceKind::Mc2004:
    case InterfaceKind::Slx852:
        return sxBusA == sxBusB;
    default:
        return false;   // the station's lines are its two buses
    }
}

std::vector<BusLineClash> busLineClashes(const std::array<common::BusLineMapEntry, common::kBusLineCount> &lines,
                                         const std::array<int, common::kComPortCount> &portRows)
{
    std::vector<BusLineClash> clashes;
    auto kindOf = [&portRows](int port) {
        return port >= 1 && port <= common::kComPortCount ? interfaceKindOfRow(portRows[size_t(port - 1)])
                                                          : InterfaceKind::None;
    };
    // The loco line is always in use.
    auto inUse = [&lines](int line) { return line == 0 || lines[size_t(line)].enabled != 0; };
    for (int line = 1; line < common::kBusLineCount; ++line) {
        const common::BusLineMapEntry &l = lines[size_t(line)];
        if (!inUse(line) || l.comPort < 1 || l.comPort > common::kComPortCount)
            continue;
        const InterfaceKind kind = kindOf(l.comPort);
        if (kind == InterfaceKind::Station && line > 1) {
            clashes.push_back({BusLineClash::Kind::NotCarried, line, l.comPort, 0});
            continue;
        }
        // Looking only at earlier lines visits a pair once and puts the clash on the later line.
        for (int before = 0; before < line; ++before) {
            const common::BusLineMapEntry &b = lines[size_t(before)];
            if (inUse(before) && b.comPort == l.comPort && linesShareOneBus(kind, b.sxBus != 0, l.sxBus != 0)) {
                clashes.push_back({BusLineClash::Kind::SharesBus, line, l.comPort, before});
                break;
            }
        }
    }
    return clashes;
}

std::vector<BusLineClash> busLineClashes(const common::GeneralPreferences &prefs)
{
    std::array<int, common::kComPortCount> rows{};
    for (int port = 1; port <= common::kComPortCount; ++port)
        rows[size_t(port - 1)] = prefs.comPort(port)->interfaceRow;
    return busLineClashes(prefs.busLineMap, rows);
}

std::string busLineClashText(const BusLineClash &clash, const std::string &notCarriedText,
                             const std::string &sharesBusText)
{
    // The order of the values is fixed for the texts: line, port, other line.
    return common::fillPlaceholders(clash.kind == BusLineClash::Kind::NotCarried ? notCarriedText : sharesBusText,
                                    {std::to_string(clash.line), std::to_string(clash.port),
                                     std::to_string(clash.otherLine)});
}

std::vector<std::string> busLineClashTexts(const common::GeneralPreferences &prefs,
                                           const std::function<std::string(int)> &text, int base)
{
    std::vector<std::string> lines;
    // The two texts must have consecutive numbers: base for a line not carried, base + 1 for a
    // shared bus.
    for (const BusLineClash &c : busLineClashes(prefs))
        lines.push_back(busLineClashText(c, text(base), text(base + 1)));
    return lines;
}

std::vector<common::SettingsProblem> busLineProblems(const common::SettingsForm &form)
{
    std::vector<common::SettingsProblem> problems;
    for (const BusLineClash &c : busLineClashes(form.busLines, form.portRow))
        problems.push_back({c.kind == BusLineClash::Kind::NotCarried ? kNotCarriedSetupText : kSharesBusSetupText,
                            "Bus" + std::to_string(c.line) + "Com",
                            {std::to_string(c.line), std::to_string(c.port), std::to_string(c.otherLine)}});
    return problems;
}

} // namespace buslink
