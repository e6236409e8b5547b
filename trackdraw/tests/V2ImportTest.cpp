/*
 * Feeds old diagrams and route files as byte strings to the V2 import and checks the layout, log
 * and files that result. Records are moved from their page to its place on one sheet, given the
 * bus line chosen for their kind, and passed on to the normal diagram reader, which drops what
 * does not fit. Problems must name the line of the old file, although the reader sees converted
 * text. Later tests cover route lines, damaged input and numbers at the ends of the 64-bit range.
 */
#include "TestFiles.h"

#include "trackdraw/V2Import.h"

#include "buslink/AddressIndex.h"
#include "common/Log.h"
#include "diagram/LayoutFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace trackdraw;
using diagram::test::TempFolder;

namespace {

// An old diagram of our own: sections on pages 1, 2, 3 and 5, a turnout, a two-bit signal
// with symbol 8, a push button over three records, a text display, an LED and a turntable.
const std::string kOldDiagram =
    "Gleisbild V2\r\n"
    "1234,1,5,10,1,0,40,2,3,4,1,5,6,Einfahrt\r\n"
    "2,4:10,4;10,4:12,6;\r\n"
    "1244,5,Ein\r\n"
    "1234,2,6,11,2,0,0,0,0,0,0,0,0,Zwei\r\n"
    "0,0:5,0;\r\n"
    "1234,3,7,12,3,0,0,0,0,0,0,0,0,Drei\r\n"
    "1,1:2,1;\r\n"
    "1234,5,8,13,4,0,0,0,0,0,0,0,0,Fuenf\r\n"
    "4,4:8,4;\r\n"
    "1235,1,3,20,1,0,5,0,1,0,W3,1,10,10,50,50,0\r\n"
    "1236,2,4,30,1,6,3,0,0,S4,8,20,20,100,100,0,1,2\r\n"
    "1239,1,7,30,30,255,65280,5,5\r\n"
    "1241,7,40,2,0,500,,,,3\r\n"
    "1242,7,Taste\r\n"
    "1243,3,2,40,40,255,30,30,0\r\n"
    "1246,2,Gleis\r\n"
    "1245,2,frei\r\n"
    "1248,1,4,15,15,255,0,3,6\r\n"
    "1249,4,Lampe\r\n"
    "1247,1,3,100,100,50,0,0,7\r\n"
    "1237\xA7" "1\xA7Hallo\xA7 10.00\xA7 50\xA7 60\xA7 0\xA7" "Arial\xA7 1\xA7 0\xA7 0\xA7 0\xA7\r\n";

// Each kind gets a different line, so a mixed-up setting shows in the result.
ImportSettings busesSettings()
{
    ImportSettings s;
    s.blockBus = 1;
    s.turnoutBus = 3;
    s.signalBus = 2;
    s.buttonBus = 4;
    return s;
}

struct Imported {
    diagram::Layout layout;
    common::CollectingLog log;
    int skipped = 0;
};

// The name passed here appears in the log lines the tests look for. Page format 1 is two pages by
// two.
std::unique_ptr<Imported> import(const std::string &bytes, int pageFormat = 1)
{
    auto out = std::make_unique<Imported>();
    out->skipped = ReadV2LayoutFile(bytes, "ALT.BWS", busesSettings(), pageFormat, out->layout, out->log);
    return out;
}

bool logged(const common::CollectingLog &log, const std::string &part)
{
    for (const std::string &l : log.lines())
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(V2Import, PagesLandOnTheSheetByThePageFormat)
{
    const ImportSettings s;
    struct Case {
        int page, format, dx, dy;
    };
    // A page is 188 by 104 cells, counted row by row, and the row stops at the last one. In format
    // 7, five pages wide, page 27 has index 26: row 4 is the last, so the column is 26 - 4 * 5 =
    // 6, giving 6 * 188 = 1128 and 4 * 104 = 416.
    const Case cases[] = {
        {1, 1, 0, 0}, {2, 1, 188, 0}, {3, 1, 0, 104}, {5, 1, 376, 104},   // past the last row: runs on right
        {4, 2, 0, 104}, {7, 7, 188, 104}, {25, 7, 752, 416}, {27, 7, 1128, 416},
    };
    for (const Case &c : cases) {
        const ImportPageOffset o = GetImportPageOffset(c.page, c.format, s);
        EXPECT_EQ(o.dx, c.dx) << c.page << "/" << c.format;
        EXPECT_EQ(o.dy, c.dy) << c.page << "/" << c.format;
    }
}

TEST(V2Import, OldRecordsBecomeElementsWithTheChosenBusLines)
{
    const auto im = import(kOldDiagram);
    const diagram::Layout &l = im->layout;

    const diagram::Block &b5 = l.blocks[5];
    EXPECT_EQ(b5.busLine, 1);
    EXPECT_EQ(b5.address, 10);
    EXPECT_EQ(b5.speedStep, 40);
    EXPECT_EQ(b5.shortName, "Ein");
    EXPECT_EQ(b5.description, "Einfahrt");
    ASSERT_EQ(b5.cellCount, 1);
    // The old record counts in cells of 5 pixels, so 3 becomes 15, and 6 becomes 30 for the label
    // below.
    EXPECT_EQ(l.cells[size_t(b5.firstCell)].x, 15);
    ASSERT_EQ(b5.labelCount, 1);
    EXPECT_EQ(l.labels[size_t(b5.firstLabel)].y, 30);
    EXPECT_EQ(b5.segmentCount, 2);
    // Page 2 lies 188 cells right, page 3 104 cells down.
    EXPECT_EQ(l.segments[size_t(l.blocks[6].firstSegment)].x1, 188 * 5);
    EXPECT_EQ(l.segments[size_t(l.blocks[7].firstSegment)].y1, (104 + 1) * 5);
    // Page 5 does not exist in 2 x 2 pages: skipped, its segments line ignored.
    EXPECT_EQ(l.blocks[8].segmentCount, 0);
    EXPECT_TRUE(logged(im->log, "ALT.BWS line 9: block 8 on page 5"));

    EXPECT_EQ(l.turnouts[3].busLine, 3);
    EXPECT_EQ(l.turnouts[3].name, "W3");
    EXPECT_EQ(l.turnouts[3].partCount, 1);

    const diagram::Signal &s4 = l.signals[4];
    EXPECT_EQ(s4.busLine, 2);
    ASSERT_EQ(s4.partCount, 1);
    // The old symbol 8 becomes kind 3. firstPart counts from 1 for signals, hence the - 1.
    EXPECT_EQ(l.signalParts[size_t(s4.firstPart - 1)].kind, 3);
    // The page offset is added in cells before the conversion to pixels: page 2 gives (188 + 20) *
    // 5 = 1040.
    EXPECT_EQ(l.signalParts[size_t(s4.firstPart - 1)].x, (188 + 20) * 5);

    // Put together from three records with the number 7: one places it, one holds address, reset
    // time and group, and one the name.
    const diagram::PushButton &t7 = l.buttons[7];
    EXPECT_EQ(t7.busLine, 4);
    EXPECT_EQ(t7.address, 40);
    EXPECT_EQ(t7.resetTime, 500);
    EXPECT_EQ(t7.group, 3);
    EXPECT_EQ(t7.name, "Taste");
    EXPECT_EQ(t7.partCount, 1);

    // The two texts come from separate records, matched to the display by number.
    EXPECT_EQ(l.displays[2].text1, "Gleis");
    EXPECT_EQ(l.displays[2].text2, "frei");
    ASSERT_EQ(l.displays[2].partCount, 1);
    EXPECT_EQ(l.displayParts[size_t(l.displays[2].firstPart - 1)].width, 66);
    EXPECT_EQ(l.displayParts[size_t(l.displays[2].firstPart - 1)].boxColour, 12632256);
    EXPECT_EQ(l.leds[4].name, "Lampe");
    EXPECT_EQ(l.leds[4].partCount, 1);

    const diagram::Turntable &tt = l.turntables[1];
    EXPECT_EQ(tt.busLine, 1);
    EXPECT_EQ(tt.address, 50);
    // The turntable's old position is already in pixels, so only the offset of page 3 is
    // multiplied by 5: 100 + 520 = 620.
    EXPECT_EQ(tt.y, 100 + 104 * 5);
    // The old file has only the turntable record; its five buttons are added by the import. They
    // are counted over the whole number range kept for turntables.
    int positionButtons = 0;
    for (int b = diagram::FirstTurntableButton; b < diagram::FirstBarrierButton; ++b)
        positionButtons += l.buttons[size_t(b)].partCount > 0 && l.buttons[size_t(b)].turntableNumber == 1;
    EXPECT_EQ(positionButtons, 5);

    ASSERT_EQ(l.texts.size(), 1u);
    EXPECT_EQ(l.texts[0].text, "Hallo");
    // The old 50 arrives as 45.
    EXPECT_EQ(l.texts[0].x, 45);

    // The bindings carry the chosen lines: the section on line 1, both signal bits on line 2.
    buslink::AddressIndex index;
    diagram::Layout copy = l;
    index.RebuildAddressIndex(copy);
    EXPECT_EQ(index.cell(1, 10, 0).front().kind, buslink::KindBlock);
    EXPECT_EQ(index.count(2, 30, 0) + index.count(2, 30, 1), 2);
    EXPECT_EQ(index.cell(1, 50, 7).front().kind, buslink::KindTurntable);
}

TEST(V2Import, ResultReadsBackThroughTheSharedReaders)
{
    TempFolder dir;
    const auto im = import(kOldDiagram);
    ASSERT_TRUE(diagram::writeLayoutFile(dir.file("ALT_V3.BWS"), im->layout).ok);
    diagram::Layout back;
    common::CollectingLog log;
    ASSERT_TRUE(diagram::readTrackDiagram(dir.file("ALT_V3.BWS"), back, log).ok());
    // An empty log means the written file holds nothing the reader would have to drop or correct.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(back.blocks[5].shortName, "Ein");
    EXPECT_EQ(back.blocks[6].busLine, 1);
    EXPECT_EQ(back.turnouts[3].busLine, 3);
    EXPECT_EQ(back.signals[4].busLine, 2);
    EXPECT_EQ(back.buttons[7].name, "Taste");
    EXPECT_EQ(back.turntables[1].address, 50);
    EXPECT_EQ(back.segments.size(), im->layout.segments.size());
}

TEST(V2Import, TargetNameIsTheUpperCasedOldNameWithV3)
{
    // The result goes to the Stellwerk folder of the data folder, not beside the old file. An old
    // name without an extension still gets .BWS.
    EXPECT_EQ(v2ImportTargetPath("/data", "/old/anlage.bws"), "/data/Stellwerk/ANLAGE_V3.BWS");
    EXPECT_EQ(v2ImportTargetPath("/data", "/old/Plan"), "/data/Stellwerk/PLAN_V3.BWS");
}

TEST(V2Import, RouteLinesChangeOnlyTheirBusAndKeyFields)
{
    const ImportSettings s = busesSettings();
    struct Case {
        const char *old, *converted;
    };
    // The letter names the kind of element, and its line comes from the settings: W gives 3, B
    // gives 1 and S gives 2, with leading blanks ignored. The unknown letter Q gives 0. Replacing
    // ":" by "%" makes an element line one field longer.
    const Case cases[] = {
        // An SX-bit element: the fourth field's letter becomes the line, ":" becomes "%";
        // a "W" elsewhere in the line stays.
        {"005%1245%033%W%3:1%Weiche W", "005%1245%033%3%3%1%Weiche W"},
        {"005%2245%033% B%3:1", "005%2245%033%1%3%1"},
        // An SX-bit condition: the sixth field.
        {"005%2004%033%3%1%S%  3", "005%2004%033%3%1%2%  3"},
        {"005%3004%033%3%1%Q%  3", "005%3004%033%3%1%0%  3"},
        // Other lines stay.
        {"005%1001%W%W%W%W%W", "005%1001%W%W%W%W%W"},
        {"005%1245%033", "005%1245%033"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConvertV2RouteLine(c.old, s), c.converted) << c.old;
}

TEST(V2Import, RouteFileShiftsTheDeactivationKeysAndReplacesTheTargetWhole)
{
    TempFolder dir;
    // Only the last field of a 3002 line is a key to shift: 14 - 12 = 2, padded to two places as "
    // 2". The 14 in its third field and the whole 2002 line stay. The last line takes its T from
    // the button bus, 4.
    dir.write("ALT.FS", "005%3002%14%ein%14\r\n005%2002%14%ein%14\r\n006%1245%021%T%7:1\r\n");
    dir.write("NEU.FS", "old line that must go\r\n");
    ASSERT_TRUE(ConvertV2RouteFile(dir.file("ALT.FS"), dir.file("NEU.FS"), busesSettings()).ok);
    EXPECT_EQ(diagram::test::bytesOf(dir.file("NEU.FS")),
              "005%3002%14%ein% 2\r\n005%2002%14%ein%14\r\n006%1245%021%4%7%1\r\n");
    // A source that cannot be read makes the conversion fail.
    EXPECT_FALSE(ConvertV2RouteFile(dir.file("NONE.FS"), dir.file("X.FS"), busesSettings()).ok);
}

TEST(V2Import, TruncatedAndRandomFilesImportWithoutHarm)
{
    // A fixed seed repeats the same input on every run of the same build, so a failure can be
    // reproduced.
    std::mt19937 random(26);
    for (size_t cut = 0; cut <= kOldDiagram.size(); cut += 3) {
        const auto im = import(kOldDiagram.substr(0, cut));
        // The old file has four section records, each with at most one cell, so no cut may produce
        // more.
        EXPECT_LE(im->layout.cells.size(), 4u);
    }
    std::uniform_int_distribution<int> byte(0, 255);
    // The literal is split because a hex escape takes in every hex digit that follows; joined,
    // "\xA71234" would be a single escape. The repeated digits make 1 to 4 more frequent.
    const std::string alphabet = "0123456789,;:-\r\n \xA7" "1234";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = kOldDiagram;
        for (int k = 0; k < 12; ++k) {
            const size_t at = size_t(random()) % bytes.size();
            // Odd rounds write arbitrary bytes. Even rounds use characters of the format itself,
            // so that more lines still look like records and get further into the import.
            bytes[at] = (round % 2) ? char(byte(random)) : alphabet[pick(random)];
        }
        std::string noise;
        for (int k = 0; k < 200; ++k)
            noise += alphabet[pick(random)];
        import(bytes, 1 + round % 7);
        import("1234" + noise, 7);
    }
    // A bad number inside a kept record is dropped with its old line named.
    const auto bad = import("1235,1,3,200,1,0,5,0,1,0,W3,1,10,10,50,50,0\r\n");
    // Only the address is dropped; the turnout record itself is kept.
    EXPECT_EQ(bad->layout.turnouts[3].address, 0);
    EXPECT_TRUE(logged(bad->log, "ALT.BWS line 1:"));
}

// What the import and the reader behind it report comes in parts too, with the old file's
// line, so that the editor can show it in the user's language.
TEST(V2Import, ProblemsComeInPartsWithTheOldFilesLine)
{
    const auto im = import(kOldDiagram);
    // Held in a variable so that begin, end and the iterator found belong to the same container.
    const auto problems = im->log.problems();
    const auto found = std::find_if(problems.begin(), problems.end(), [](const common::ReadProblem &p) {
        return p.what.text == common::ReadText::OutsidePages;
    });
    ASSERT_NE(found, problems.end());
    EXPECT_EQ(found->line, 9);
    // The values come in the order of the sentence: the kind of element, its number 8 and its page
    // 5.
    EXPECT_EQ(found->what.values[0].field, common::ReadField("block").index());
    EXPECT_EQ(found->what.values[1].text, "8");
    EXPECT_EQ(found->what.values[2].text, "5");
    EXPECT_EQ(found->done.values[0].text, "1234");

    const auto bad = import("\r\n1235,1,3,200,1,0,5,0,1,0,W3,1,10,10,50,50,0\r\n");
    ASSERT_EQ(bad->log.problems().size(), 1u);
    const common::ReadProblem dropped = bad->log.problems()[0];
    EXPECT_EQ(dropped.line, 2) << "the old file's line, not the converted one's";
    EXPECT_EQ(dropped.what.text, common::ReadText::OutOfRange);
    // The log line is built from the same parts, with file name and line in front, so log and
    // editor cannot tell different things.
    EXPECT_EQ(dropped.logLine, "ALT.BWS line 2: " + common::readProblemEnglish(dropped.what, dropped.done));
}

// Numbers at the ends of the 64-bit range, and page numbers far past the sheet, are moved
// without wrapping: what lands off the sheet is dropped by the reader with a log line.
TEST(V2Import, NumbersAtTheEndsOfTheRangeNeverWrap)
{
    // The largest and smallest 64-bit numbers. Adding a page offset to the first, or taking 12
    // from the second, would overflow, which is undefined for signed numbers.
    const std::string big = "9223372036854775807", small = "-9223372036854775808";
    const std::string records[] = {
        "1234,2,1,10,1,0,40,2," + big + "," + small + ",1," + big + ",6,Rand\r\n" + big + "," + small + ":" + small +
            "," + big + ";",
        "1235,2,3,20,1,0,5,0,1,0,W3,1," + big + "," + small + "," + big + "," + small + ",0",
        "1236,2,4,30,1,6,3,0,0,S4,8," + big + "," + small + "," + big + "," + small + ",0,1,2",
        "1237\xA7" + big + "\xA7Hallo\xA7 10.00\xA7 " + big + "\xA7 " + small + "\xA7 0\xA7" "Arial\xA7 1\xA7 0\xA7 0\xA7 0\xA7",
        "1238," + big + ",1," + small + "," + big + ",0,1,1,1",
        "1239,2,7," + big + "," + small + ",255,65280,5,5",
        "1243,2,2," + big + "," + small + ",255," + small + "," + big + ",0",
        "1248,2,4," + small + "," + big + ",255,0," + big + "," + big,
        "1247,1,2," + big + "," + small + ",50,0,0,7",
    };
    for (const std::string &record : records) {
        // Format 7 makes page 2 a valid page, so its records are not skipped for their page and
        // the offset of 188 really meets the extreme numbers.
        const auto im = import(record + "\r\n", 7);
        EXPECT_FALSE(im->log.lines().empty()) << record;
    }
    TempFolder dir;
    dir.write("ALT.FS", "005%3002%14%ein%" + small + "\r\n");
    ASSERT_TRUE(ConvertV2RouteFile(dir.file("ALT.FS"), dir.file("NEU.FS"), busesSettings()).ok);
    // Taking 12 away is impossible here, so the key keeps its value and only gains the leading
    // blank.
    EXPECT_EQ(diagram::test::bytesOf(dir.file("NEU.FS")), "005%3002%14%ein% " + small + "\r\n");
}
