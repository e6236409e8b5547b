/*
 * Checks the operation log's two outputs: lines handed to a display and lines written to a trace
 * file between openTrace() and closeTrace(). Clock, wall time and text lookup are fixed, so each
 * expected line can be written out in full. Most lookups return the text's number in angle
 * brackets, which shows which text was used at which place. The trace is read back after it has
 * been closed.
 */
#include "opsdesk/OperationLog.h"

#include "common/TextLines.h"
#include "common/Val.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>

using namespace opsdesk;
namespace fs = std::filesystem;

namespace {
// Gives a test its own folder and removes it on leaving the scope, also when an ASSERT returns
// early.
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = kvtest::makeTempFolder("kvdesk");
    }
    ~TempDir() { kvtest::removeTempFolder(path); }
};

std::tm fixedTime()
{
    // tm counts years from 1900 and months from 0, so month 11 is December and the trace shows
    // 03.12.2026.
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 3;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 7;
    return tm;
}

std::string text(int n)
{
    return "<" + std::to_string(n) + ">";
}

// Keeps each line with its window flag, so a test can tell a line that was passed on from one
// meant for the window.
struct Display : LogDisplay {
    std::vector<std::pair<std::string, bool>> lines;
    void showLogLine(const std::string &line, bool toWindow) override { lines.emplace_back(line, toWindow); }
};
} // namespace

TEST(OperationLog, LineFormatsAndEmptyText)
{
    platform::FakeClock clock(4321);
    OperationLog log(clock, text, fixedTime);
    Display display;
    log.setDisplay(&display);
    log.WriteOperationLog("Weiche 007 umgeschaltet");
    log.WriteOperationLog("");
    ASSERT_EQ(display.lines.size(), 2u);
    // The display line carries the time but no ticks; those stand in the trace lines.
    EXPECT_EQ(display.lines[0].first, "09:05:07 - Weiche 007 umgeschaltet");
    EXPECT_TRUE(display.lines[0].second);
    EXPECT_EQ(display.lines[1].first, "09:05:07 - ");
    EXPECT_FALSE(display.lines[1].second);   // an empty text adds nothing to the window
}

TEST(OperationLog, TraceHeaderSectionsAndLines)
{
    TempDir dir;
    platform::FakeClock clock(4321);
    OperationLog log(clock, text, fixedTime);
    TraceHeader header;
    header.versionText = "4.06B3";
    header.diagramPath = "/data/Demo.bws";
    header.timetablePath = "";
    for (int line : {0, 3}) {
        TracePortSection sec;
        sec.busLine = line;
        sec.comPort = 1;
        sec.interfaceKind = 5;
        sec.setupText = "COM1:230400,n,8,1";
        sec.portState = 4;
        // One byte other than zero, at address 1, has to turn up as "001: 10000001" in the table.
        sec.image[1] = 0x81;
        header.sections.push_back(sec);
    }
    ASSERT_TRUE(log.openTrace(dir.path.string(), header));
    EXPECT_TRUE(log.traceOpen());
    log.WriteOperationLog("Test");
    // Bus traffic brings its own " - " and is set directly behind the time, whereas
    // WriteOperationLog() adds the separator itself.
    log.writeBusTraffic(" -  Vom Bus.   Com: 1, Bus: 0, Adr: 012, Daten: 00001000");
    log.WriteOperationLog("");
    log.closeTrace(dir.path.string());
    EXPECT_FALSE(log.traceOpen());
    log.WriteOperationLog("after close");

    auto file = common::readTextLines((dir.path / "QX_TRACE.TXT").string());
    ASSERT_TRUE(file.ok);
    const auto &l = file.lines;
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[0], "<582>03.12.2026 09:05:07");
    EXPECT_EQ(l[1], "<583>4.06B3");
    EXPECT_EQ(l[2], "<584>/data/Demo.bws");
    EXPECT_EQ(l[3], "<585>");
    EXPECT_EQ(l[4], "");
    // Two port sections, each a title line and 23 lines of addresses (22 of five, one of two).
    EXPECT_EQ(l[5], "<610>0<611>1<612>ORBA<613>COM1:230400,n,8,1<614><603>");
    EXPECT_EQ(l[6], "000: 00000000     001: 10000001     002: 00000000     003: 00000000     004: 00000000     ");
    // The table covers addresses 000 to 111: 22 rows of five make 110, and the last row holds the
    // remaining two. With its title a section takes 24 lines, so the second starts at index 29.
    EXPECT_EQ(l[28], "110: 00000000     111: 00000000     ");
    EXPECT_EQ(l[29], "<610>3<611>1<612>ORBA<613>COM1:230400,n,8,1<614><603>");
    EXPECT_EQ(l[52], "110: 00000000     111: 00000000     ");
    EXPECT_EQ(l[53], "");
    EXPECT_EQ(l[54], "");
    // The start tick is written without padding, while the log lines below pad it to eight digits.
    EXPECT_EQ(l[55], "4321<616>");
    EXPECT_EQ(l[56], "");
    EXPECT_EQ(l[57], "00004321 - 09:05:07 - Test");
    EXPECT_EQ(l[58], "00004321 - 09:05:07 -  Vom Bus.   Com: 1, Bus: 0, Adr: 012, Daten: 00001000");
    EXPECT_EQ(l[59], "00004321 - 09:05:07 - ");
    // closeTrace() logs its own line before the file closes, so it is the last one in the trace.
    EXPECT_EQ(l[60], "00004321 - 09:05:07 - <580>" + dir.path.string() + "/<581>");
    EXPECT_EQ(l.size(), 61u);   // the opening line and lines after closing stay out
}

// No display is set here, so a failed opening must also get by without one.
TEST(OperationLog, TraceThatCannotBeCreatedStaysClosed)
{
    platform::FakeClock clock;
    OperationLog log(clock, text, fixedTime);
    EXPECT_FALSE(log.openTrace("/no/such/folder", {}));
    EXPECT_FALSE(log.traceOpen());
    log.closeTrace("/no/such/folder");   // harmless
}

// The opening is logged as done only when the file was created, with the file's whole path;
// otherwise the line says that it failed and why, in the desk's language.
TEST(OperationLog, TraceOpeningLineSaysWhatHappenedAndNamesTheWholePath)
{
    TempDir dir;
    const std::map<int, std::string> german{{622, "Trace-Datei "},
                                            {615, "QX_TRACE.TXT geöffnet"},
                                            {789, "%1 kann nicht geschrieben werden"},
                                            {797, "der Ordner existiert nicht"}};
    // A number not in the map comes back in brackets, so a wrongly chosen text is visible in the
    // failure output.
    const auto lookup = [&german](int n) {
        auto it = german.find(n);
        return it == german.end() ? "<" + std::to_string(n) + ">" : it->second;
    };
    const std::string created = dir.path.string();
    const std::string missing = (dir.path / "gone").string();
    // A folder given with a trailing slash must yield the same path as without, with a single
    // slash before the file name. In the failure line the path replaces %1 and the reason follows
    // after a colon.
    const struct {
        std::string folder;
        bool opens;
        std::string line;
    } cases[] = {
        {created, true, "Trace-Datei " + created + "/QX_TRACE.TXT geöffnet"},
        {created + "/", true, "Trace-Datei " + created + "/QX_TRACE.TXT geöffnet"},
        {missing, false, missing + "/QX_TRACE.TXT kann nicht geschrieben werden: der Ordner existiert nicht"},
    };
    for (const auto &c : cases) {
        platform::FakeClock clock(4321);
        OperationLog log(clock, lookup, fixedTime);
        Display display;
        log.setDisplay(&display);
        EXPECT_EQ(log.openTrace(c.folder, {}), c.opens) << c.folder;
        EXPECT_EQ(log.traceOpen(), c.opens);
        ASSERT_EQ(display.lines.size(), 1u) << c.folder;
        EXPECT_EQ(display.lines[0].first, "09:05:07 - " + c.line);
        // Closing comes after the line count, because it logs a line of its own.
        log.closeTrace(c.folder);
    }
}

TEST(OperationLog, Formatting)
{
    EXPECT_EQ(tickText(42), "00000042");
    // Eight digits are a minimum width: a longer tick count is kept whole, not cut.
    EXPECT_EQ(tickText(123456789), "123456789");
    EXPECT_EQ(binary8(0x81), "10000001");
    EXPECT_EQ(binary8(0), "00000000");
    EXPECT_EQ(common::zeroPadded(7, 3), "007");
}
