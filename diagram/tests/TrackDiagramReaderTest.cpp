#include "TestFiles.h"
#include "diagram/LayoutFiles.h"

#include "common/Log.h"

#include <gtest/gtest.h>

using namespace diagram;
using namespace diagram::test;

namespace {

// File bytes from lines written as the editor writes them (CR LF after every line).
std::string file(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const auto &l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace

TEST(TrackDiagramReader, ReadsABlockWithItsSubLines)
{
    auto l = load(file({"KVA-GB-V3", "1234, 7, 1, 12, 3, 0, 0,Gleis 3,0,1,", " 1, 40, 20;", "",
                        " 40, 20: 48, 20; 48, 20: 48, 26;"}));
    ASSERT_TRUE(l->result.ok());
    const Block &b = l->layout.blocks[7];
    EXPECT_EQ(b.busLine, 1);
    EXPECT_EQ(b.address, 12);
    EXPECT_EQ(b.bit, 3);
    EXPECT_EQ(b.description, "Gleis 3");
    EXPECT_EQ(b.showLocoMarker, 1);
    ASSERT_EQ(b.cellCount, 1);
    EXPECT_EQ(l->layout.cells[b.firstCell].x, 200);
    EXPECT_EQ(l->layout.cells[b.firstCell].y, 100);
    EXPECT_EQ(b.labelCount, 0);
    ASSERT_EQ(b.segmentCount, 2);
    const BlockSegment &s = l->layout.segments[b.firstSegment + 1];
    EXPECT_EQ(s.x1, 240);
    EXPECT_EQ(s.y2, 130);
    ASSERT_EQ(l->layout.addressSources.size(), 1u);
    EXPECT_EQ(l->layout.addressSources[0].bit, 2);
    EXPECT_EQ(l->layout.diagramLoaded, 1);
}

// Arrow places at cell 0 are not drawn, but the editor writes them: they are kept.
TEST(TrackDiagramReader, ArrowPlacesAtCellZeroSurviveSaving)
{
    const std::string bytes =
        file({"KVA-GB-V3", "1234, 7, 1, 12, 3, 0, 0,Gleis 3,0,1,", "", " 3, 0, 5, 1; 7, 6, 5, 0;", " 40, 20: 48, 20;"});
    auto l = load(bytes);
    EXPECT_EQ(l->layout.blocks[7].labelCount, 2);
    EXPECT_TRUE(l->log.lines().empty());
    EXPECT_EQ(encodeTrackDiagram(l->layout), bytes);
}

TEST(TrackDiagramReader, WrongFirstLineLoadsNothing)
{
    for (const std::string first : {"KVA-GB-V3 ", "KVA-GB-V2", "", "\xEF\xBB\xBFKVA-GB-V3"}) {
        auto l = load(file({first, "1234, 7, 1, 12, 3, 0, 0,Gleis 3,0,1,", "", "", " 1, 1: 2, 1;"}));
        EXPECT_EQ(l->result.status, ReadStatus::NotLayoutFile) << first;
        EXPECT_NE(l->result.message.find("Test.bws"), std::string::npos);
        EXPECT_EQ(l->layout.blocks[7].segmentCount, 0);
        EXPECT_EQ(l->layout.diagramLoaded, 0);
    }
}

TEST(TrackDiagramReader, OutOfRangeRecordIsSkippedWithItsSubLinesAndLogged)
{
    auto l = load(file({"KVA-GB-V3", "1234, 801, 1, 12, 3, 0, 0,Zu weit,0,0,", " 1, 2, 3;", "", " 1, 1: 2, 1;",
                        "1234, 5, 9, 12, 3, 0, 0,Bus 9,0,0,", "", "", " 1, 1: 2, 1;",
                        "1234, 6, 1, 12, 3, 0, 0,Gut,0,0,", "", "", " 1, 1: 2, 1;"}));
    ASSERT_TRUE(l->result.ok());
    EXPECT_EQ(l->result.skippedLines, 1);
    EXPECT_TRUE(l->log.contains("Test.bws line 2: block 801 outside 1..800; record 1234 skipped"));
    // A bad binding drops the binding, not the block.
    EXPECT_TRUE(l->log.contains("Test.bws line 6: bus line 9"));
    EXPECT_EQ(l->layout.blocks[5].segmentCount, 1);
    EXPECT_EQ(l->layout.blocks[5].address, 0);
    EXPECT_EQ(l->layout.blocks[6].description, "Gut");
    EXPECT_EQ(l->layout.segments.size(), 2u);
    EXPECT_EQ(l->layout.addressSources.size(), 1u);
}

namespace {

struct BadRecord {
    const char *what;
    std::vector<std::string> lines; // the record and its sub-lines
    const char *logged;
};

class BadNumberIsSkipped : public ::testing::TestWithParam<BadRecord> {};

} // namespace

// A record whose own number is bad is dropped with its sub-lines and logged; the record
// after it loads.
TEST_P(BadNumberIsSkipped, RestLoads)
{
    std::string bytes = "KVA-GB-V3\r\n";
    for (const auto &l : GetParam().lines)
        bytes += l + "\r\n";
    bytes += "1248, 3,Danach,1,5,2,\r\n 2, 3, 255, 0, 3, 6;\r\n";
    auto l = load(bytes);
    ASSERT_TRUE(l->result.ok());
    EXPECT_EQ(l->result.skippedLines, 1);
    EXPECT_TRUE(l->log.contains(std::string("Test.bws line 2: ") + GetParam().logged)) << l->log.lines().size();
    EXPECT_EQ(l->layout.leds[3].name, "Danach");
    EXPECT_EQ(l->layout.leds[3].partCount, 1);
    EXPECT_EQ(l->layout.ledParts.size(), 1u);
    EXPECT_EQ(l->layout.addressSources.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Records, BadNumberIsSkipped,
    ::testing::Values(
        BadRecord{"block", {"1234, 801, 1, 5, 1, 0, 0,B,0,0,", "", "", " 1, 1: 2, 1;"}, "block 801"},
        BadRecord{"turnout", {"1235, 1, 801, 5, 1, 0, 1, 0, 0, 0,W,", " 1, 2, 2, 0, 0, 0;"}, "turnout 801"},
        BadRecord{"signal", {"1236, 1, 900, 5, 1, 0, 1, 0, 0,S,0,0", " 1, 2, 2, 0, 0, 0, 0;"}, "signal 900"},
        BadRecord{"button", {"1239, 512, 5, 1, 1, 0, , , , 0,T,", " 2, 2, 0, 1, 0, 0;"}, "push button 512"},
        BadRecord{"led", {"1248, 512,L,1,5,1,", " 2, 3, 255, 0, 3, 6;"}, "LED 512"},
        BadRecord{"ledZero", {"1248, 0,L,1,5,1,", " 2, 3, 255, 0, 3, 6;"}, "LED 0 outside 1..511; record 1248 skipped"},
        BadRecord{"display", {"1243, 128,A,B,0,", " 6, 2, 10, 10, 0, 0, 6, 2, 0;"}, "text display 128"},
        BadRecord{"turntable", {"1247, 5, 1, 100, 100, 5, 48, 40, 0, 0, 0,"}, "turntable 5"},
        BadRecord{"crossing", {"1251, 33, 1, 0, 0, 0, 0, 0, ", " 1, 2, 1, 40, 20, 2, 0, 0; "}, "level crossing 33"},
        BadRecord{"shortName", {"1244, 801,abc"}, "block 801"}),
    [](const auto &info) { return std::string(info.param.what); });

TEST(TrackDiagramReader, FreeTextHasItsTextFirstAndFontSixth)
{
    auto l = load(file({"KVA-GB-V3", "1237\xA7Stra\xDF" "e 1\xA7 9.50\xA7 105\xA7 205\xA7 255\xA7" "Courier New\xA7 1\xA7 0\xA7 1\xA7 1\xA7",
                        "1237\xA7Ohne Gr\xF6\xDF" "e\xA7\xA7 5\xA7 5\xA7 0\xA7" "Arial\xA7 0\xA7 1\xA7 0\xA7 0\xA7"}));
    ASSERT_EQ(l->layout.texts.size(), 2u);
    const DiagramText &t = l->layout.texts[0];
    EXPECT_EQ(t.text, "Straße 1");
    EXPECT_EQ(t.font, "Courier New");
    EXPECT_FLOAT_EQ(t.size, 9.5f);
    EXPECT_EQ(t.x, 100);
    EXPECT_EQ(t.y, 200);
    EXPECT_EQ(t.colour, 255);
    EXPECT_EQ(t.style, StyleBold | StyleStrikeOut | StyleUnderline);
    EXPECT_EQ(l->layout.texts[1].size, 0.0f);
    EXPECT_EQ(l->layout.texts[1].style, StyleItalic);
    EXPECT_EQ(encodeTrackDiagram(l->layout),
              file({"KVA-GB-V3", "1237\xA7Stra\xDF" "e 1\xA7 9.50\xA7 105\xA7 205\xA7 255\xA7" "Courier New\xA7 1\xA7 0\xA7 1\xA7 1\xA7",
                    "1237\xA7Ohne Gr\xF6\xDF" "e\xA7 0.00\xA7 5\xA7 5\xA7 0\xA7" "Arial\xA7 0\xA7 1\xA7 0\xA7 0\xA7"}));
}

// A record cut short keeps what it has, and the reader says so.
TEST(TrackDiagramReader, AShortTextRecordKeepsItsTextAndIsLogged)
{
    auto l = load(file({"KVA-GB-V3", "1237\xA7Gr\xFC\xDF" "e", "1237\xA7Halt\xA7 9.50\xA7 105\xA7"}));
    ASSERT_EQ(l->layout.texts.size(), 2u);
    EXPECT_EQ(l->layout.texts[0].text, "Grüße");
    EXPECT_EQ(l->layout.texts[1].text, "Halt");
    EXPECT_FLOAT_EQ(l->layout.texts[1].size, 9.5f);
    EXPECT_EQ(l->layout.texts[1].x, 100);
    EXPECT_EQ(l->log.lines(), (std::vector<std::string>{
                                  "Test.bws line 2: text record has 0 of its 10 fields; the missing ones read as empty",
                                  "Test.bws line 3: text record has 3 of its 10 fields; the missing ones read as empty",
                              }));
}

TEST(TrackDiagramReader, AFileEndingInsideARecordIsLogged)
{
    auto l = load(file({"KVA-GB-V3", "1234, 7, 1, 12, 3, 0, 0,Gleis 3,0,1,", " 1, 40, 20;"}));
    EXPECT_EQ(l->layout.blocks[7].description, "Gleis 3");
    EXPECT_EQ(l->log.lines(), (std::vector<std::string>{
                                  "Test.bws line 2: the file ends inside record 1234; its missing lines read as empty",
                                  "Test.bws line 2: block 7 has no parts on the sheet; the track-diagram editor leaves "
                                  "it out when it saves",
                              }));
}

// The writer puts a turnout part back into the cell the reader took it from, at and below
// cell 0 too, so saving never moves it.
TEST(TrackDiagramReader, TurnoutPartsKeepTheirCellAtAndBelowZero)
{
    const std::string bytes = file({"KVA-GB-V3", "1235, 0, 3, 10, 2, 0, 0, 0, 0, 0,W3,",
                                    " 1, 0, 0, 0, 0, 0; 2, -1, -7, -3, 4, 1; 3, 1, 1, 5, 5, 0; 4, 6403, -6500, 0, 0, 0;"});
    auto l = load(bytes);
    ASSERT_EQ(l->layout.turnouts[3].partCount, 4);
    EXPECT_TRUE(l->log.lines().empty());
    EXPECT_EQ(encodeTrackDiagram(l->layout), bytes);
}

// A turntable whose address was dropped stays on the diagram: saving keeps it.
TEST(TrackDiagramReader, ATurntableWithoutAddressIsSaved)
{
    auto l = load(file({"KVA-GB-V3", "1247, 2, 1, 100, 120, 200, 48, 40, 255, 3, 4,"}));
    EXPECT_EQ(l->layout.turntables[2].address, 0);
    EXPECT_EQ(l->layout.turntables[2].x, 100);
    EXPECT_EQ(encodeTrackDiagram(l->layout), file({"KVA-GB-V3", "1247, 2, 0, 100, 120, 0, 48, 40, 255, 3, 4,"}));
}

// A turntable drives its whole byte: addresses above 111 (on line 0 the station's registers
// and the power byte) are no turntable's. The turntable stays, its address binding goes.
TEST(TrackDiagramReader, ATurntableAddressAbove111IsDropped)
{
    struct Case {
        const char *record;
        int address;
        size_t sources;
        const char *logged; // empty: nothing logged
    } cases[] = {
        {"1247, 2, 0, 100, 120, 111, 48, 40, 255, 3, 4,", 111, 8, ""},
        {"1247, 2, 0, 100, 120, 112, 48, 40, 255, 3, 4,", 0, 0,
         "Test.bws line 2: address 112 outside 1..111; address binding dropped"},
        {"1247, 2, 3, 100, 120, 127, 48, 40, 255, 3, 4,", 0, 0,
         "Test.bws line 2: address 127 outside 1..111; address binding dropped"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        auto l = load(file({"KVA-GB-V3", c.record}));
        EXPECT_EQ(l->layout.turntables[2].address, c.address);
        EXPECT_EQ(l->layout.turntables[2].x, 100);
        EXPECT_EQ(l->layout.addressSources.size(), c.sources);
        EXPECT_EQ(l->log.lines(), std::string(c.logged).empty() ? std::vector<std::string>{}
                                                                : std::vector<std::string>{c.logged});
    }
}

TEST(TrackDiagramReader, LedColoursSurviveSaveAndLoad)
{
    Layout layout;
    Led &led = layout.leds[4];
    led.name = "Rot";
    led.address = 9;
    led.bit = 2;
    led.partCount = 1;
    LedPart part;
    part.x = 100;
    part.y = 50;
    part.onColour = 0x0000FF;
    part.offColour = 0x303030;
    part.labelDx = 110;
    part.labelDy = 45;
    part.led = 4;
    layout.ledParts.push_back(part);
    const std::string bytes = encodeTrackDiagram(layout);
    // The editor's order: on colour, then off colour.
    EXPECT_NE(bytes.find(" 20, 10, 255, 3158064, 113, 51;"), std::string::npos) << bytes;
    Layout back;
    ASSERT_TRUE(parseTrackDiagram(bytes, "t.bws", back, common::NullLog::instance()).ok());
    ASSERT_EQ(back.leds[4].partCount, 1);
    const LedPart &p = back.ledParts[back.leds[4].firstPart];
    EXPECT_EQ(p.onColour, 0x0000FF);
    EXPECT_EQ(p.offColour, 0x303030);
    EXPECT_EQ(p.labelDx, 110);
    EXPECT_EQ(p.labelDy, 45);
}

TEST(TrackDiagramReader, ButtonColoursAndPatterns)
{
    auto l = load(file({"KVA-GB-V3", "1239, 3, 31, 0, 1, 0, 1x0x1111 , 0X1X0000, , 0,  Bild  ,",
                        " 10, 20, 12632256, 0, 5, 6;"}));
    const PushButton &b = l->layout.buttons[3];
    EXPECT_EQ(b.onPattern, "1X0X1111");
    EXPECT_EQ(b.stateMask, "11111111");
    EXPECT_EQ(b.name, "Bild");
    const ButtonPart &p = l->layout.buttonParts[b.firstPart];
    EXPECT_EQ(p.offColour, 0xC0C0C0);
    EXPECT_EQ(p.onColour, 0x0FF000);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 100);
}

TEST(TrackDiagramReader, EmptyPartsLineAddsNoParts)
{
    auto l = load(file({"KVA-GB-V3", "1235, 1, 4, 0, 0, 0, 0, 0, 0, 0,W,", "", "1235, 1, 5, 0, 0, 0, 0, 0, 0, 0,V,",
                        " 1, 2, 2, 0, 0, 0; 2, 3, 2, 0, 0, 1; 3, 4, 2, 0, 0, 0;"}));
    EXPECT_EQ(l->layout.turnouts[4].partCount, 0);
    EXPECT_EQ(l->layout.turnouts[5].partCount, 3);
    EXPECT_EQ(l->layout.turnouts[5].firstPart, 1);
    EXPECT_EQ(l->layout.turnoutParts[1].kind, 2);
    EXPECT_EQ(l->layout.turnoutParts[1].style, 1);
}

TEST(DrmFile, FlagsByLineAndAddress)
{
    std::vector<std::string> lines(2304, "0");
    lines[0] = "1";     // line 0, address 1
    lines[1151] = "1";  // line 8, address 128
    lines[1152] = "1";  // second table, line 0, address 1
    lines[2] = " 1";
    lines[3] = "1 ";
    std::string bytes;
    for (const auto &l : lines)
        bytes += l + "\r\n";
    Layout layout;
    parseDrmFile(bytes, layout);
    EXPECT_EQ(layout.drmFlags[0][1][0], 1);
    EXPECT_EQ(layout.drmFlags[8][128][0], 1);
    EXPECT_EQ(layout.drmFlags2[0][1], 1);
    EXPECT_EQ(layout.drmFlags[0][3][0], 0);
    EXPECT_EQ(layout.drmFlags[0][4][0], 0);
    parseDrmFile("1\r\n", layout); // a short file leaves the rest clear
    EXPECT_EQ(layout.drmFlags[0][1][0], 1);
    EXPECT_EQ(layout.drmFlags[8][128][0], 0);
}

// Records cut after their own number, without the line of their parts: each is read, none
// swallows the record after it, and each one the editor cannot write back is named.
TEST(TrackDiagramReader, RecordsCutAfterTheirNumberAreEachNamed)
{
    auto l = load(file({"KVA-GB-V3", "1234, 7,", "1235, 0, 5,", "1236, 0, 6,", "1239, 3,", "1243, 2,", "1247, 1,",
                        "1248, 4,", "1251, 2,", "1237\xA7Text\xA7 10.00\xA7 105\xA7 105\xA7 0\xA7" "Arial\xA7 0\xA7 0\xA7 0\xA7 0\xA7"}));
    const Layout &layout = l->layout;
    EXPECT_EQ(layout.texts.size(), 1u) << "the text after the cut records is read";
    const std::vector<std::string> expected{
        "Test.bws line 2: record 1234 has no line of its parts: the next line is a record; its missing lines read as empty",
        "Test.bws line 2: block 7 has no parts on the sheet; the track-diagram editor leaves it out when it saves",
        "Test.bws line 3: record 1235 has no line of its parts: the next line is a record; its missing lines read as empty",
        "Test.bws line 3: turnout 5 has no parts on the sheet; the track-diagram editor leaves it out when it saves",
        "Test.bws line 4: record 1236 has no line of its parts: the next line is a record; its missing lines read as empty",
        "Test.bws line 4: signal 6 has no parts on the sheet; the track-diagram editor leaves it out when it saves",
        "Test.bws line 5: record 1239 has no line of its parts: the next line is a record; its missing lines read as empty",
        "Test.bws line 5: push button 3 has no parts on the sheet; the track-diagram editor leaves it out when it saves",
        "Test.bws line 6: record 1243 has no line of its parts: the next line is a record; its missing lines read as empty",
        "Test.bws line 6: text display 2 has no parts on the sheet; the track-diagram editor leaves it out when it saves",
        "Test.bws line 7: turntable 1 has no place on the sheet; the track-diagram editor leaves it out when it saves",
        "Test.bws line 8: record 1248 has no line of its parts: the next line is a record; its missing lines read as empty",
        "Test.bws line 8: LED 4 has no parts on the sheet; the track-diagram editor leaves it out when it saves",
        "Test.bws line 9: record 1251 has no line of its parts: the next line is a record; its missing lines read as empty",
        "Test.bws line 9: level crossing 2 has no parts on the sheet; the track-diagram editor leaves it out when it saves",
    };
    EXPECT_EQ(l->log.lines(), expected);
}

// A record with an empty parts line, as the editor never writes one, is named too; one with
// its parts is not.
TEST(TrackDiagramReader, ARecordWithAnEmptyPartsLineIsNamed)
{
    auto l = load(file({"KVA-GB-V3", "1248, 4,Rot,1,9,2,", "", "1248, 5,Gr,1,9,3,", " 20, 10, 255, 3158064, 113, 51;"}));
    EXPECT_EQ(l->layout.leds[5].partCount, 1);
    EXPECT_EQ(l->log.lines(), (std::vector<std::string>{
                                  "Test.bws line 2: LED 4 has no parts on the sheet; the track-diagram editor leaves it "
                                  "out when it saves",
                              }));
}

namespace {

struct CodedPartsLine {
    const char *what;
    std::vector<std::string> lines; // a record and its parts line, whose first value is 1234..1251
    size_t (*partsOf)(const Layout &);
};

class PartsLineStartingWithACode : public ::testing::TestWithParam<CodedPartsLine> {};

} // namespace

// The first value of a parts line may be 1234..1251 (a crossing's or display's pixel x, a
// button's or LED's cell column); written without a leading blank, the line is still the
// parts line of its record, and the record after it still loads.
TEST_P(PartsLineStartingWithACode, KeepsItsParts)
{
    std::string bytes = "KVA-GB-V3\r\n";
    for (const auto &line : GetParam().lines)
        bytes += line + "\r\n";
    bytes += "1248, 3,Danach,1,5,2,\r\n 2, 3, 255, 0, 3, 6;\r\n";
    auto l = load(bytes);
    ASSERT_TRUE(l->result.ok());
    EXPECT_TRUE(l->log.lines().empty()) << l->log.lines().front();
    EXPECT_EQ(GetParam().partsOf(l->layout), 2u);
    EXPECT_EQ(l->layout.leds[3].partCount, 1);
    // Saved and read again, the parts are all there.
    auto again = load(encodeTrackDiagram(l->layout));
    EXPECT_EQ(GetParam().partsOf(again->layout), 2u);
    EXPECT_EQ(encodeTrackDiagram(again->layout), encodeTrackDiagram(l->layout));
}

INSTANTIATE_TEST_SUITE_P(
    Records, PartsLineStartingWithACode,
    ::testing::Values(
        CodedPartsLine{"crossing",
                       {"1251, 7, 1, 2, 0, 0, 0, 3, ", "1240, 100, 0, 40, 8, 3, 1260, 120; 1251, 140, 0, 40, 8, 3, 0, 0; "},
                       [](const Layout &l) { return l.crossingParts.size(); }},
        CodedPartsLine{"display", {"1243, 3,Zugziel,Hamburg,7,", "1248, 2, 60, 12, 0, 255, 1250, 2, 0;1300, 2, 60, 12, 0, 255, 1250, 2, 0;"},
                       [](const Layout &l) { return l.displayParts.size(); }},
        CodedPartsLine{"button", {"1239, 3, 5, 1, 1, 0, , , , 0,T,", "1234, 20, 0, 1, 0, 0;1235, 20, 0, 1, 0, 0;"},
                       [](const Layout &l) { return l.buttonParts.size(); }},
        CodedPartsLine{"led", {"1248, 4,Rot,1,9,2,", "1236, 10, 255, 3158064, 113, 51;1237, 10, 255, 0, 3, 6;"},
                       [](const Layout &l) { return l.ledParts.size() - 1; }},
        CodedPartsLine{"blockSegments", {"1234, 7, 1, 12, 3, 0, 0,Gleis 3,0,1,", "", "", "1247, 20: 1248, 20; 1248, 20: 1248, 26;"},
                       [](const Layout &l) { return l.segments.size(); }}),
    [](const auto &info) { return std::string(info.param.what); });

// A damaged sub-line of a block that looks like an LED record stays the block's line: no
// LED appears, nothing is bound at its address, the block keeps the lines after it, and
// the report names the damaged line.
TEST(TrackDiagramReader, DamagedSubLineShapedLikeARecordStaysASubLine)
{
    for (const std::string ghost : {"1248, 9,Ghost,1,99,3;", "1248, 9,Ghost,1,99,3"}) {
        auto l = load(file({"KVA-GB-V3", "1234, 7, 1, 12, 3, 0, 0,Gleis 3,0,1,", " 1, 40, 20;", ghost,
                            " 40, 20: 48, 20; 48, 20: 48, 26;", "1248, 3,Danach,1,5,2,", " 2, 3, 255, 0, 3, 6;"}));
        ASSERT_TRUE(l->result.ok());
        const Layout &layout = l->layout;
        EXPECT_EQ(layout.leds[9].name, "") << ghost;
        EXPECT_EQ(layout.leds[9].partCount, 0) << ghost;
        EXPECT_EQ(layout.blocks[7].cellCount, 1) << ghost;
        EXPECT_EQ(layout.blocks[7].segmentCount, 2) << ghost;
        EXPECT_EQ(layout.leds[3].partCount, 1) << ghost;
        for (const AddressSource &s : layout.addressSources)
            EXPECT_NE(s.address, 99) << ghost;
        for (const std::string &line : l->log.lines())
            EXPECT_EQ(line.rfind("Test.bws line 4: ", 0), 0u) << ghost << ": " << line;
    }
}

// A block whose last sub-line is missing (the line in its place is a record) or cut off by
// the end of the file is reported at the block's own line with its code, not at the last
// sub-line read, however many sub-lines came before. The fixture hides a bad block 801 at
// line 6 between good records; the records around it load.
TEST(TrackDiagramReader, AMissingSubLineIsReportedAtItsRecord)
{
    const std::string bytes = bytesOf(dataFile("RecordShapedSubLine.bws"));
    auto l = load(bytes);
    ASSERT_TRUE(l->result.ok());
    EXPECT_EQ(l->layout.leds[3].partCount, 1);
    EXPECT_EQ(l->layout.leds[4].partCount, 1);
    EXPECT_EQ(l->layout.blocks[7].shortName, "A1");
    EXPECT_EQ(l->log.lines(), (std::vector<std::string>{
                                  "Test.bws line 6: record 1234 has no line of its parts: the next line is a record; "
                                  "its missing lines read as empty",
                                  "Test.bws line 6: block 801 outside 1..800; record 1234 skipped",
                              }));

    // The same file cut after the block's first sub-line.
    size_t cut = 0;
    for (int n = 0; n < 7; ++n)
        cut = bytes.find("\r\n", cut) + 2;
    auto truncated = load(bytes.substr(0, cut));
    EXPECT_EQ(truncated->log.lines(), (std::vector<std::string>{
                                          "Test.bws line 6: the file ends inside record 1234; its missing lines read as empty",
                                          "Test.bws line 6: block 801 outside 1..800; record 1234 skipped",
                                      }));
}
