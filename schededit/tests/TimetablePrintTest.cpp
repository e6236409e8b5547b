/*
 * Checks the printed timetable by its texts and their positions. A recording surface takes the
 * printer's place and keeps each text with its page, position and font while PrintTimetable()
 * draws into it. The fixture prepares the catalogue, id table and language texts; a test then
 * fills the document with add(), draws with print() and reads columns back by their x position.
 * The clamping of typed line numbers is tested without the fixture.
 */
#include "schededit/TimetablePrint.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace schededit::test {

namespace {

// Records every text by page and position.
struct FakeSurface : PrintSurface {
    struct Text {
        int page;
        double x, y;
        std::string text;
        std::string font;
    };
    int width = 287, height = 200;
    int page = 1;
    std::string font;
    std::vector<Text> texts;
    int lines = 0;

    int pageWidth() const override { return width; }
    int pageHeight() const override { return height; }
    void setFont(const std::string &family, int points, bool bold) override
    {
        font = family + " " + std::to_string(points) + (bold ? " bold" : "");
    }
    // Page and font are copied at the moment of the call, so a later newPage() or setFont() does
    // not change what was recorded.
    void text(double x, double y, const std::string &t) override { texts.push_back({page, x, y, t, font}); }
    void line(double, double, double, double) override { ++lines; }
    void newPage() override { ++page; }

    // The texts at x, in order.
    std::vector<std::string> at(double x) const
    {
        std::vector<std::string> found;
        // Rows start at y 17, so the limit of 16 keeps the page head out of the result. Texts of
        // all pages come back together, in drawing order.
        for (const Text &t : texts)
            if (std::abs(t.x - x) < 0.01 && t.y > 16)
                found.push_back(t.text);
        return found;
    }
};

struct PrintFixture : ::testing::Test {
    CommandCatalogue catalogue;
    CommandCatalogue::IdTable ids;
    EditorTexts texts;
    TimetableDocument doc;
    FakeSurface surface;

    void SetUp() override
    {
        catalogue.BuildCommandCatalogue();
        ids = catalogue.buildIdTable();
        texts.storeLanguageBytes(readBytes(std::string(KV_RESOURCE_DIR) + "/" + EditorTexts::languageFileName(1)));
    }
    // Stores an action with the catalogue's names and id for the command. The returned reference
    // is to the document's own entry, so a test can still set values and jumps on it.
    TimetableAction &add(int sequence, int line, char group, char command)
    {
        TimetableAction a;
        a.sequence = int16_t(sequence);
        a.line = int16_t(line);
        a.letters = {group, command};
        a.groupName = catalogue.cell(group, 0, CommandCatalogue::GroupName);
        a.commandName = catalogue.cell(group, command, CommandCatalogue::Name);
        a.commandId = int16_t(catalogue.number(group, command, CommandCatalogue::Id));
        TimetableAction &added = doc.append(a);
        doc.index(sequence, line, added);
        return added;
    }
    void print(PrintRange range) { PrintTimetable(doc, range, texts, ids, "DEMO.FP3", "12.12.2026", surface); }
};

} // namespace

TEST_F(PrintFixture, RowsForLinesAndOneMarkerPerRunOfEmptyLines)
{
    for (int line : {1, 2, 3, 10})
        add(1, line, 'B', 'A').value1 = std::to_string(line);
    print({1, 1, 1, 1999, true});
    const std::string dashes = "       " + std::string(80, '-');
    const std::vector<std::string> expected {"0001", "0002", "0003", "0004" + dashes, "0010", "0011" + dashes};
    EXPECT_EQ(surface.at(11), expected);
    EXPECT_EQ(surface.page, 1);
    // The head: file, sequence, date, and the column heads in bold.
    const FakeSurface::Text &head = surface.texts.front();
    EXPECT_EQ(head.text, "Datei:  DEMO.FP3           Sequenz: 1");
    EXPECT_EQ(head.font, "Verdana 11 bold");
    EXPECT_EQ(surface.texts[1].text, "12.12.2026");
    EXPECT_EQ(surface.texts[1].x, 287 - 30);
    EXPECT_EQ(surface.at(25).front(), "Block  anfordern für Lok");
}

TEST_F(PrintFixture, FieldsArePrintedOnlyWhenTheCommandsMaskHasThem)
{
    // Parameter 3 is filled here, and the then line on the drive below, although these commands do
    // not have them: the values must stay off the paper.
    TimetableAction &test = add(1, 1, 'T', 'B');
    test.label1 = "Blk";
    test.value1 = "3";
    test.value2 = "frei";
    test.label3 = "X";
    test.value3 = "9";
    test.thenLine = 25;
    test.elseLine = 2;
    test.comment = "Kommentar";
    TimetableAction &drive = add(1, 2, 'L', 'F');
    drive.value1 = "80";
    drive.thenLine = 25;
    print({1, 1, 1, 2, true});
    EXPECT_EQ(surface.at(100), (std::vector<std::string> {"Blk: 3", "80"}));
    // The drive has this parameter but no value, so its cell is drawn as an empty text. A field
    // outside the mask draws no text at all.
    EXPECT_EQ(surface.at(125), (std::vector<std::string> {"frei", ""}));
    // The block test has no third parameter; the drive has neither then nor else.
    EXPECT_EQ(surface.at(165), std::vector<std::string> {""});
    EXPECT_EQ(surface.at(190), std::vector<std::string> {"0025"});
    EXPECT_EQ(surface.at(205), std::vector<std::string> {"0002"});
    EXPECT_EQ(surface.at(220), (std::vector<std::string> {"Kommentar", ""}));
}

TEST_F(PrintFixture, EverySequenceStartsANewPageAndPortraitBreaksEarlier)
{
    add(1, 1, 'B', 'A');
    add(2, 1, 'B', 'A');
    doc.sequence(2).name = " Bergstrecke ";
    print({1, 2, 1, 3, true});
    EXPECT_EQ(surface.page, 2);
    std::map<int, std::string> heads;
    for (const auto &t : surface.texts)
        if (t.x == 10 && t.y == 4)
            heads[t.page] = t.text;
    EXPECT_EQ(heads[1], "Datei:  DEMO.FP3           Sequenz: 1");
    EXPECT_EQ(heads[2], "Datei:  DEMO.FP3           Sequenz: 2");
    EXPECT_EQ(surface.texts.back().text, "0002       " + std::string(80, '-'));

    // Portrait on a 50 mm page: rows at 17, 20.7, 24.4, ...; a new page from 35 mm on.
    for (int line = 2; line <= 12; ++line)
        add(2, line, 'B', 'A');
    FakeSurface small;
    small.width = 200;
    small.height = 50;
    PrintTimetable(doc, {2, 2, 1, 12, false}, texts, ids, "DEMO.FP3", "12.12.2026", small);
    std::vector<double> rows;
    for (const auto &t : small.texts)
        if (t.x == 11 && t.page == 1)
            rows.push_back(t.y);
    // The fifth row is at 17 + 4 * 3.7 = 31.8; a sixth would be at 35.5, beyond the 35 mm limit.
    // Five rows a page put the twelve lines on three pages, 5 + 5 + 2.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_NEAR(rows[4], 17 + 4 * 3.7, 1e-9);
    EXPECT_EQ(small.page, 3);
    EXPECT_EQ(small.texts.front().font, "Verdana 9 bold");
    bool named = false;
    for (const auto &t : small.texts)
        named = named || (t.x == 140 && t.text == "Name: Bergstrecke");
    EXPECT_TRUE(named);
}

TEST(PrintLines, TypedLinesAreKeptWithinTheTimetable)
{
    EXPECT_EQ(clampPrintLine(0), 1);
    EXPECT_EQ(clampPrintLine(-5), 1);
    EXPECT_EQ(clampPrintLine(1999), 1999);
    EXPECT_EQ(clampPrintLine(9999), 1999);
}

} // namespace schededit::test
