// The monitor windows' pieces without a window: bus monitor cells, bus log rows, the
// address monitor's rows and the clock face.
#include "opsdesk/AddressMonitor.h"
#include "opsdesk/BusLog.h"
#include "opsdesk/BusMonitorCells.h"
#include "opsdesk/ClockFace.h"

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

// Stands in for the desk's text lookup: text 460 comes back as "<460>", so an expected string
// shows which text number was asked for and needs no language file.
std::string numbered(int n) { return "<" + std::to_string(n) + ">"; }

std::array<uint8_t, 112> lineValues(uint8_t fill)
{
    std::array<uint8_t, 112> values;
    values.fill(fill);
    return values;
}

// The cases fix a grid of five addresses a row, 100 pixels apart, with rows 14 pixels apart.
// Address 57 is row 11, column 2: its label is at 5 + 2 * 100 = 205, its y is 16 + 11 * 14 = 170.
TEST(BusMonitorCells, CellPositions)
{
    struct Case {
        int address, labelX, valueX, y;
    } cases[] = {{0, 5, 30, 16}, {4, 405, 430, 16}, {5, 5, 30, 30}, {57, 205, 230, 170}, {111, 105, 130, 324}};
    for (const Case &c : cases) {
        EXPECT_EQ(BusMonitorCells::labelPosition(c.address).x, c.labelX) << c.address;
        EXPECT_EQ(BusMonitorCells::valuePosition(c.address).x, c.valueX) << c.address;
        EXPECT_EQ(BusMonitorCells::valuePosition(c.address).y, c.y) << c.address;
        EXPECT_EQ(BusMonitorCells::labelPosition(c.address).y, c.y) << c.address;
    }
}

// The bit under a click: digit pixels 0..5 count, the gaps and the label column do not.
TEST(BusMonitorCells, BitUnderAPoint)
{
    // Digits are 7 pixels apart with bit 7 leftmost: x 79 is 49 past the value column's start at
    // 30, so it is the eighth digit, bit 0. At y 28 the click falls between two rows; (230, 324)
    // would be address 112 and x 530 a sixth column, and neither exists.
    struct Case {
        int x, y, address, bit;
    } cases[] = {{30, 16, 0, 7},  {35, 27, 0, 7},   {36, 16, -1, 0}, {37, 16, 0, 6},  {79, 16, 0, 0},
                 {84, 16, 0, 0},  {86, 16, -1, 0},  {29, 16, -1, 0}, {30, 28, -1, 0}, {30, 30, 5, 7},
                 {430, 16, 4, 7}, {279, 44, 12, 0}, {130, 324, 111, 7}, {230, 324, -1, 0}, {530, 16, -1, 0}};
    for (const Case &c : cases) {
        const auto hit = BusMonitorCells::bitAt(c.x, c.y);
        EXPECT_EQ(hit.address, c.address) << c.x << "," << c.y;
        // For a miss only the address -1 counts; its bit is not checked.
        if (c.address >= 0) {
            EXPECT_EQ(hit.bit, c.bit) << c.x << "," << c.y;
        }
    }
}

TEST(BusMonitorCells, OnlyANewValueOfTheShownLineTurnsRed)
{
    BusMonitorCells cells;
    cells.showLine(3, lineValues(5));
    EXPECT_FALSE(cells.change(2, 10, 7, 1000));    // another line
    EXPECT_FALSE(cells.change(3, 10, 5, 1000));    // the value shown already
    EXPECT_FALSE(cells.change(3, 112, 7, 1000));   // no place on the image
    EXPECT_FALSE(cells.highlighted(10));
    EXPECT_TRUE(cells.change(3, 10, 7, 1000));
    EXPECT_TRUE(cells.highlighted(10));
    EXPECT_EQ(cells.value(10), 7);
}

// A second change restarts the time: red set at 1000 and again at 2500 ends at 5500, not at 4000.
// The call at 5499 would fail if the first change's end still counted.
TEST(BusMonitorCells, RedLastsThreeSecondsFromTheLastChange)
{
    BusMonitorCells cells;
    cells.showLine(0, lineValues(0));
    ASSERT_TRUE(cells.change(0, 20, 1, 1000));
    ASSERT_TRUE(cells.change(0, 20, 3, 2500));
    EXPECT_TRUE(cells.expire(3999).empty());
    EXPECT_TRUE(cells.expire(5499).empty());
    EXPECT_TRUE(cells.highlighted(20));
    // The result names the addresses that just lost their red, for repainting; a later call does
    // not name them again.
    EXPECT_EQ(cells.expire(5500), std::vector<int>{20});
    EXPECT_FALSE(cells.highlighted(20));
    EXPECT_TRUE(cells.expire(9000).empty());
}

// No expire() runs between the two lines, so showLine() itself has to drop the red of address 0.
TEST(BusMonitorCells, AnotherLineShowsItsValuesWithoutRed)
{
    BusMonitorCells cells;
    cells.showLine(1, lineValues(0));
    ASSERT_TRUE(cells.change(1, 0, 9, 0));
    cells.showLine(2, lineValues(0x81));
    EXPECT_EQ(cells.line(), 2);
    EXPECT_EQ(cells.value(0), 0x81);
    EXPECT_FALSE(cells.highlighted(0));
}

// Address and value each appear in decimal, binary and hex. Address 100 written is sent as 100 +
// 128 = 228, which is 11100100 and E4; a read address stays as it is. Text 459 marks a write, 460
// a read.
TEST(BusLogRows, FieldsOfReadAndWrittenValues)
{
    struct Case {
        BusLogEntry entry;
        BusLogRow row;
    } cases[] = {
        // Read on a command station's port (kind 5): ten columns.
        {{1, 0, 12, 0x05, 0}, {"1", "0", "<460>", "012", "012", "005", "00001100", "00000101", "0C", "05", ""}},
        // Written: the address as sent is raised by 128.
        {{3, 2, 100, 0xFF, BusLogEntry::Written},
         {"3", "2", "<459>", "100", "228", "255", "11100100", "11111111", "E4", "FF", ""}},
        // Kind 2 or 3: the extra field moves the rest right into the eleventh column.
        {{2, 4, 7, 0x80, BusLogEntry::Written | BusLogEntry::TwoBusInterface | BusLogEntry::SecondBus},
         {"2", "4", "4 (SX1)", "<459>", "007", "135", "128", "10000111", "10000000", "87", "80"}},
        {{2, 5, 0, 1, BusLogEntry::TwoBusInterface},
         {"2", "5", "5 (SX0)", "<460>", "000", "000", "001", "00000000", "00000001", "00", "01"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(busLogRow(c.entry, numbered), c.row) << int(c.entry.address);
    // A default entry gives an empty row, not one filled with zeros.
    EXPECT_EQ(busLogRow(BusLogEntry{}, numbered), BusLogRow{});
}

// append() returns true only when the reader has to be told: for the first entry after opening or
// after a take(). The second entry returns false because the announcement before it still covers
// it.
TEST(BusLogFeed, RecordsOnlyWhileOpenAndAnnouncesOnce)
{
    BusLogFeed feed;
    EXPECT_FALSE(feed.append({1, 0, 1, 1, 0}));
    std::vector<BusLogEntry> taken;
    feed.take(taken);
    EXPECT_TRUE(taken.empty());
    feed.setOpen(true);
    EXPECT_TRUE(feed.append({1, 0, 1, 1, 0}));
    EXPECT_FALSE(feed.append({1, 0, 2, 1, 0}));
    feed.take(taken);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1].address, 2);
    EXPECT_TRUE(feed.append({1, 0, 3, 1, 0}));
    // Closing drops what was not taken.
    feed.setOpen(false);
    // Emptied first, so that entries from the earlier take() cannot pass for new ones.
    taken.clear();
    feed.take(taken);
    EXPECT_TRUE(taken.empty());
}

// set() takes the port index even when it returns false, and the old address 17 then stays in
// force. The index counts from 0 but watches() counts ports from 1, so index 0 answers to port 1.
TEST(AddressMonitor, AnAddressAbove111IsRefusedButThePortIsTaken)
{
    AddressMonitor monitor;
    ASSERT_TRUE(monitor.set(1, "17"));
    for (const char *bad : {"112", "999", "", "1a", "-1"}) {
        EXPECT_FALSE(monitor.set(4, bad)) << bad;
        EXPECT_EQ(monitor.address(), 17) << bad;
        EXPECT_EQ(monitor.portIndex(), 4) << bad;
    }
    EXPECT_TRUE(monitor.set(0, "111"));
    EXPECT_EQ(monitor.address(), 111);
    monitor.setOpen(true);
    EXPECT_TRUE(monitor.watches(1, 111));
    EXPECT_FALSE(monitor.watches(2, 111));
    monitor.setOpen(false);
    EXPECT_FALSE(monitor.watches(1, 111));
}

// Tag 2 alone uses the write's last two numbers, padded to two and three digits: 3 and 45 become
// "03" and "045". Tags outside 1 to 13 give an empty text.
TEST(AddressMonitor, OriginTextsOfWrites)
{
    // Text 461 comes with blanks around it, because tag 5 must show it trimmed.
    auto texts = [](int n) { return n == 461 ? std::string("  Bus-Monitor ") : numbered(n); };
    struct Case {
        int tag;
        std::string text;
    } cases[] = {{1, "<474>"}, {2, "<470>03, <409>: 045"}, {3, "<303>"}, {4, "<201>"}, {5, "Bus-Monitor"},
                 {6, "<471>"}, {7, "<472>"}, {8, "<473>"}, {9, "<475>"}, {10, "<476>"},
                 {11, "<477>"}, {12, "<478>"}, {13, "<479>"}, {0, ""}, {14, ""}};
    for (const Case &c : cases) {
        buslink::BusWrite w{2, 33, 0x41, c.tag, 3, 45};
        EXPECT_EQ(AddressMonitor::originText(w, texts), c.text) << c.tag;
    }
    // The write's bus number 2 is shown unchanged, while readRow() shows the monitor's port index
    // plus one.
    EXPECT_EQ(AddressMonitor::writtenRow(buslink::BusWrite{2, 33, 0x41, 4}, texts),
              "<480>2, <229>  033  <465>: <201>, -> 01000001");
}

// Port index 2 is shown as 3 and address 9 as "009"; 0x90 is written out as eight binary digits.
TEST(AddressMonitor, ReadAndHeaderRows)
{
    AddressMonitor monitor;
    monitor.set(2, "9");
    EXPECT_EQ(monitor.readRow(0x90, numbered), "<480>3, <229>  009  <465>:<481>10010000");
    EXPECT_EQ(monitor.headerRow(numbered), "<466>009<467>3");
}

// Positions run clockwise from the top in 60 steps of 6 degrees around the centre (63, 63), with y
// growing downwards. Ring 0 lies 49 pixels out, ring 3 only 20. Position 7, at 42 degrees, checks
// a point where both axes count.
TEST(ClockFace, PointsOfTheRings)
{
    const ClockFace face;
    EXPECT_EQ(face.point(0, 0), (ClockFace::Point{63, 14}));
    EXPECT_EQ(face.point(0, 15), (ClockFace::Point{112, 63}));
    EXPECT_EQ(face.point(0, 30), (ClockFace::Point{63, 112}));
    EXPECT_EQ(face.point(0, 45), (ClockFace::Point{14, 63}));
    EXPECT_EQ(face.point(3, 15), (ClockFace::Point{83, 63}));
    EXPECT_EQ(face.point(1, 7), (ClockFace::Point{63 + 30, 63 - 33}));
}

// The hour hand moves on one position every 12 minutes: 14:35 gives 2 * 5 + 35 / 12 = 12, and 0:59
// gives 4, as the division drops the rest. The second hand's tail lies opposite its tip: 50 + 30
// wraps round to 20.
TEST(ClockFace, HandsPointWhereTheTimeSays)
{
    const ClockFace face;
    const ClockFace::Time t{14, 35, 50};
    EXPECT_EQ(face.hourTip(t), face.point(2, 12));
    EXPECT_EQ(face.minuteTip(t), face.point(1, 35));
    EXPECT_EQ(face.secondTip(t), face.point(0, 50));
    EXPECT_EQ(face.secondTail(t), face.point(3, 20));
    EXPECT_EQ(face.hourTip({0, 59, 0}), face.point(2, 4));
}

// std::tm counts months from 0, years from 1900 and weekdays from Sunday as 0. The weekday name
// follows tm_wday alone: setting it to 6 gives Saturday though the date is still 3 January.
TEST(ClockFace, GermanWeekdayAndDate)
{
    std::tm date{};
    date.tm_wday = 0;
    date.tm_mday = 3;
    date.tm_mon = 0;
    date.tm_year = 2027 - 1900;
    EXPECT_EQ(ClockFace::dateText(date), "Sonntag, 03.01.27");
    date.tm_wday = 6;
    EXPECT_EQ(ClockFace::weekdayName(date), "Samstag");
}

} // namespace
} // namespace opsdesk
