// What the set-up changes in the general preferences once the station is found on a port:
// its two bus lines, and the lines and ports still set up for a station somewhere else.
#include "linkconfig/SetupFiles.h"

#include "buslink/LinkSettings.h"

#include <gtest/gtest.h>

#include <vector>

using namespace linkconfig;

namespace
{

// The state of one COM port, both as input and as expectation. A row equal to kStationInterfaceRow
// marks it as a station's port, which is what applyStationPort goes by when it releases old ones.
struct Port {
    int n;
    int row;
    int used;
};
// The entry's values are the COM port, the enabled flag and the SX bus, in that order: { 5, 1, 0 }
// is a line on Com 5, switched on, with SX bus 0.
struct Line {
    int line;
    common::BusLineMapEntry entry;
};
// One situation before and after the set-up. Only differences need listing: a line or port missing
// from the expectations must come out as it went in, apart from the found port, which the test
// works out itself.
struct Case {
    const char *what;
    int found;
    std::vector<Port> ports;        // as the operator set them (every other port: used, row 0)
    std::vector<Line> lines;        // lines 2..8 as the operator set them
    std::vector<Line> expectLines;  // lines 2..8 after the set-up (the others stay off)
    std::vector<Port> expectPorts;  // ports 1..8 after the set-up (the found one is the station's,
                                    // used; the others as before)
};

// The value applyStationPort assigns to a line it switches off, so such a line loses its port as
// well as its enabled flag.
constexpr common::BusLineMapEntry kOff {};

const Case kCases[] = {
    { "the station moved from Com 1 to Com 3: the lines left on Com 1 go off, Com 1 is unused",
        3, { { 1, kStationInterfaceRow, 1 } }, { { 2, { 1, 1, 1 } }, { 3, { 1, 1, 0 } }, { 8, { 1, 0, 0 } } },
        { { 2, kOff }, { 3, kOff }, { 8, kOff } },
        { { 1, kStationInterfaceRow, 0 } } },
    { "a PC interface on its own port keeps its line and its port",
        3, { { 1, kStationInterfaceRow, 1 }, { 5, 1, 1 } }, { { 2, { 5, 1, 0 } }, { 4, { 1, 1, 1 } } },
        { { 2, { 5, 1, 0 } }, { 4, kOff } }, { { 1, kStationInterfaceRow, 0 }, { 5, 1, 1 } } },
    { "the station found on the port it was set up on: lines 2..8 left there go off (it carries lines 0 and 1 only)",
        3, { { 3, kStationInterfaceRow, 1 } }, { { 2, { 3, 1, 1 } }, { 8, { 3, 1, 0 } } },
        { { 2, kOff }, { 8, kOff } }, {} },
    { "the station found where a PC interface was: the interface's line on that port goes off, one elsewhere stays",
        3, { { 3, 1, 1 }, { 5, 1, 1 } }, { { 2, { 3, 1, 0 } }, { 4, { 5, 1, 0 } } },
        { { 2, kOff }, { 4, { 5, 1, 0 } } }, {} },
    { "two old station ports both let go; a port of no interface, unused, stays so",
        4, { { 1, kStationInterfaceRow, 1 }, { 2, kStationInterfaceRow, 1 }, { 6, 0, 0 } },
        { { 2, { 1, 1, 0 } }, { 3, { 2, 1, 1 } }, { 5, { 6, 1, 0 } } },
        { { 2, kOff }, { 3, kOff }, { 5, { 6, 1, 0 } } },
        { { 1, kStationInterfaceRow, 0 }, { 2, kStationInterfaceRow, 0 }, { 6, 0, 0 } } },
    { "the station on Com 9, beyond the ports' table: the old station port lets go all the same",
        9, { { 1, kStationInterfaceRow, 1 }, { 2, 0, 1 } }, { { 2, { 1, 1, 0 } }, { 3, { 2, 1, 0 } } },
        { { 2, kOff }, { 3, { 2, 1, 0 } } }, { { 1, kStationInterfaceRow, 0 }, { 2, 0, 1 } } },
};

bool sameEntry(const common::BusLineMapEntry &a, const common::BusLineMapEntry &b)
{
    return a.comPort == b.comPort && a.enabled == b.enabled && a.sxBus == b.sxBus;
}

} // namespace

TEST(ApplyStationPort, TheFoundPortTakesLinesZeroAndOneAndOldStationPortsLetGo)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        SetupFiles files;
        for (const Port &p : c.ports) {
            // The pointer is used unchecked, so the ports listed in a case must be ones the table
            // holds, 1 to 8.
            files.general.comPort(p.n)->interfaceRow = int8_t(p.row);
            files.general.comPort(p.n)->used = int8_t(p.used);
        }
        for (const Line &l : c.lines)
            files.general.busLineMap[size_t(l.line)] = l.entry;
        // Copied after the case's ports and lines are in place and before the call, so it serves
        // as the expectation for whatever the set-up must leave alone.
        const common::GeneralPreferences before = files.general;

        applyStationPort(files, c.found);

        const common::GeneralPreferences &g = files.general;
        // These hold for each case, including Com 9: the two bus lines and the three port settings
        // take the found number whether or not the port table has it.
        EXPECT_TRUE(sameEntry(g.busLineMap[0], { int8_t(c.found), 1, 0 }));
        EXPECT_TRUE(sameEntry(g.busLineMap[1], { int8_t(c.found), 1, 1 }));
        EXPECT_EQ(g.locoLinePort, c.found);
        EXPECT_EQ(files.busMonitor.comPort, c.found);
        EXPECT_EQ(files.flasher.port, c.found);
        for (int line = 2; line < common::kBusLineCount; ++line) {
            // Starts from the state before the call and is replaced only where the case lists the
            // line. An unlisted line that changed therefore fails here, not just a listed one with
            // the wrong result.
            common::BusLineMapEntry want = before.busLineMap[size_t(line)];
            for (const Line &l : c.expectLines)
                if (l.line == line)
                    want = l.entry;
            const common::BusLineMapEntry &got = g.busLineMap[size_t(line)];
            EXPECT_TRUE(sameEntry(got, want)) << "line " << line << ": " << int(got.comPort) << " "
                                              << int(got.enabled) << " " << int(got.sxBus);
        }
        // The shared rule of what a link can serve finds nothing to refuse in the result.
        EXPECT_TRUE(buslink::busLineClashes(g).empty());
        for (int n = 1; n <= common::kComPortCount; ++n) {
            Port want { n, before.comPort(n)->interfaceRow, before.comPort(n)->used };
            // The found port is expected as a used station port whatever it was before, so in the
            // fourth case Com 3 goes from row 1 to the station's row. With Com 9 this never
            // matches, and ports 1 to 8 are judged by the earlier state and the case's list.
            if (n == c.found)
                want = { n, kStationInterfaceRow, 1 };
            for (const Port &p : c.expectPorts)
                if (p.n == n)
                    want = p;
            EXPECT_EQ(g.comPort(n)->interfaceRow, want.row) << "Com " << n;
            EXPECT_EQ(g.comPort(n)->used, want.used) << "Com " << n;
        }
    }
}
