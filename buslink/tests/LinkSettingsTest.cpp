// The bus lines the link cannot serve as the settings map them: the one check the settings
// dialogs and the reading of the preferences share.
#include "buslink/LinkSettings.h"

#include <gtest/gtest.h>

namespace buslink {
namespace {

// Rows in the interface list of the settings, one for each kind of interface the cases need.
constexpr int kStationRow = 6, kOneBusRow = 0, kMc2004Row = 3, kSlx852Row = 4;

// One bus line as a case writes it: its index in the map, then the entry's fields in map order.
// Port 0 means no port.
struct Line {
    int line, port, enabled, sxBus;
};

std::vector<BusLineClash> clashesOf(std::initializer_list<Line> lines, std::array<int, common::kComPortCount> rows)
{
    // Value-initialised, so a line the case leaves out has port 0 and is switched off.
    std::array<common::BusLineMapEntry, common::kBusLineCount> map{};
    // The line number indexes the map unchecked, so a case must keep it below kBusLineCount.
    for (const Line &l : lines)
        map[size_t(l.line)] = {int8_t(l.port), int8_t(l.enabled), int8_t(l.sxBus)};
    return busLineClashes(map, rows);
}

TEST(BusLineClashes, OnlyWhatTheLinkCannotServeIsAClash)
{
    using K = BusLineClash::Kind;
    struct Case {
        const char *what;
        // Refers to an array that lives as long as the Case initialised in place; a copy that
        // outlives it would dangle.
        std::initializer_list<Line> lines;
        std::array<int, common::kComPortCount> rows;
        std::vector<std::tuple<K, int, int, int>> clashes;   // kind, line, port, other line
    };
    const std::array<int, common::kComPortCount> station{kStationRow, kOneBusRow, kMc2004Row, kSlx852Row};
    const Case cases[] = {
        {"the station's two buses", {{0, 1, 1, 0}, {1, 1, 1, 0}}, station, {}},
        {"bus 2 on the station, SX bus 0", {{0, 1, 1, 0}, {1, 1, 1, 0}, {2, 1, 1, 0}}, station, {{K::NotCarried, 2, 1, 0}}},
        {"bus 5 on the station, SX bus 1", {{0, 1, 1, 0}, {5, 1, 1, 1}}, station, {{K::NotCarried, 5, 1, 0}}},
        {"bus 2 on the station, switched off", {{0, 1, 1, 0}, {2, 1, 0, 0}}, station, {}},
        {"one-bus interface, two lines", {{0, 2, 1, 0}, {3, 2, 1, 1}}, station, {{K::SharesBus, 3, 2, 0}}},
        {"one-bus interface, one line each", {{0, 1, 1, 0}, {1, 2, 1, 0}}, station, {}},
        {"MC2004, the loco line's SX bus", {{0, 3, 1, 0}, {2, 3, 1, 0}}, station, {{K::SharesBus, 2, 3, 0}}},
        {"MC2004, the other SX bus", {{0, 3, 1, 0}, {2, 3, 1, 1}}, station, {}},
        {"SLX852, two lines on SX bus 1", {{0, 1, 1, 0}, {1, 4, 1, 1}, {4, 4, 1, 1}}, station, {{K::SharesBus, 4, 4, 1}}},
        {"SLX852, a line switched off", {{0, 1, 1, 0}, {1, 4, 1, 1}, {4, 4, 0, 1}}, station, {}},
        {"a line without a port", {{0, 1, 1, 0}, {6, 0, 1, 0}}, station, {}},
    };
    for (const Case &c : cases) {
        // Adds the case's text to a failure, since all rows share one assertion.
        SCOPED_TRACE(c.what);
        std::vector<std::tuple<K, int, int, int>> found;
        for (const BusLineClash &x : clashesOf(c.lines, c.rows))
            found.emplace_back(x.kind, x.line, x.port, x.otherLine);
        // Compares order and count too, so an extra clash fails the case.
        EXPECT_EQ(found, c.clashes);
    }
}

// The dialog's message names the line, the port and the other line; its field is the line's port box.
TEST(BusLineClashes, TheDialogsProblemNamesTheLineAndItsPortBox)
{
    common::SettingsForm form;
    // Here the MC2004 is on port 2, unlike in the table above.
    form.portRow = {kStationRow, kMc2004Row};
    form.busLines[0] = {1, 1, 0};
    form.busLines[2] = {1, 1, 0};
    form.busLines[3] = {2, 1, 1};
    form.busLines[7] = {2, 1, 1};
    const auto problems = busLineProblems(form);
    // Stops the test on a wrong count, as the lines below index both elements.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].setupText, kNotCarriedSetupText);
    EXPECT_EQ(problems[0].field, "Bus2Com");
    // A literal pattern checks the order of the values apart from the wording of the setup text.
    EXPECT_EQ(common::fillPlaceholders("Bus %1 an Com %2", problems[0].values), "Bus 2 an Com 1");
    EXPECT_EQ(problems[1].setupText, kSharesBusSetupText);
    EXPECT_EQ(problems[1].field, "Bus7Com");
    EXPECT_EQ(common::fillPlaceholders("Bus %1 an Com %2 wie Bus %3", problems[1].values), "Bus 7 an Com 2 wie Bus 3");
}

} // namespace
} // namespace buslink
