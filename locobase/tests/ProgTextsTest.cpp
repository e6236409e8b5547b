// The decoder-programming texts and the parameter tables built from them.

#include "locobase/ProgTexts.h"

#include "common/TextLines.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace locobase;

namespace {

ProgTexts textsOf(const std::vector<std::string> &lines)
{
    ProgTexts t;
    t.storeLanguageLines(lines);
    return t;
}

TEST(ProgTextsTest, EntriesKeepTheirTextFromTheSixthCharacterOn)
{
    // "470, " takes up five characters, so the text starts at the P and keeps its trailing blank;
    // "1100," is five characters as well, which is why no blank follows the comma there. 1101 lies
    // past the last entry kept and reads back empty.
    const ProgTexts t = textsOf({"470, Programmieren ", "1100,last", "1101, beyond", "-1, bad", ""});
    EXPECT_EQ(t.text(470), "Programmieren ");
    EXPECT_EQ(t.text(1100), "last");   // the text starts at the sixth character whatever the number
    EXPECT_EQ(t.text(1101), "");
    EXPECT_EQ(t.text(200 + 939), "");
}

TEST(ProgTextsTest, GroupsOfThreeFillTheSx2Table)
{
    // An entry reads row, column, text; columns 0 to 3 are name, maximum, default and stored
    // value. A non-empty entry starts a group and takes the next two along. Entry 325 has no row
    // number of its own, yet it clears the name in row 3, the row of its group.
    ProgTexts t;
    t.entries[320] = "001  0  Adresse";
    t.entries[321] = "001  1  99";
    t.entries[322] = "001  2  3";
    t.entries[323] = "";                       // passed one by one
    t.entries[324] = "003  0  Anfahren";
    t.entries[325] = "";                       // an empty entry sets column 0: the name goes
    t.entries[326] = "003  1  7";
    t.entries[469] = "005  0  Vmax";           // a group may start at 469 ...
    t.entries[470] = "005  1  127";            // ... and take 470 and 471 along
    t.entries[471] = "005  2  100";
    t.entries[800] = "900  0  Erweitert";
    t.entries[801] = "900  1  255";
    t.entries[802] = "900  9  ignored";        // column outside 0..3
    t.entries[803] = "200  0  Beyond";         // row outside the table
    t.entries[804] = "200  1  1";
    t.entries[805] = "200  2  1";
    const ParameterTables tables = buildParameterTables(t);
    EXPECT_EQ(tables.sx2[1], (ParameterDef{"Adresse", "99", "3", ""}));
    EXPECT_EQ(tables.sx2[3], (ParameterDef{"", "7", "", ""}));
    EXPECT_EQ(tables.sx2[5], (ParameterDef{"Vmax", "127", "100", ""}));
    EXPECT_EQ(*tables.sx2Row(900), (ParameterDef{"Erweitert", "255", "", ""}));

    // Row 3 has lost its name and so gets no item. A position in the list is therefore not the
    // parameter number, and parameterOfItem() has to get it from the item's text.
    const std::vector<std::string> items = parameterItems(1, tables);
    EXPECT_EQ(items, (std::vector<std::string>{"Par 001:  Adresse", "Par 005:  Vmax", "Par 900:  Erweitert"}));
    EXPECT_EQ(parameterOfItem(items[2]), 900);
}

TEST(ProgTextsTest, DccEntriesNameTheirOwnCv)
{
    ProgTexts t;
    t.entries[601] = "001  0  Adresse";
    t.entries[602] = "029  0  Konfiguration";
    t.entries[603] = "060  0  Zu weit";
    t.entries[604] = "999  0  Außerhalb";
    const ParameterTables tables = buildParameterTables(t);
    for (int format : {2, 3, 4, 5, 6, 9}) {
        const std::vector<std::string> items = parameterItems(format, tables);
        // Item i stands for CV i + 1, and the checks below index up to 998, so a shorter list must
        // stop the test.
        ASSERT_EQ(items.size(), 999u) << format;
        EXPECT_EQ(items[0], "CV 001:  Adresse");
        EXPECT_EQ(items[28], "CV 029:  Konfiguration");
        EXPECT_EQ(items[59], "CV 060:  ");   // named only up to CV 59
        EXPECT_EQ(parameterOfItem(items[998]), 999);
    }
    for (int format : {0, 7, 8, 10})
        EXPECT_TRUE(parameterItems(format, tables).empty()) << format;
}

TEST(ProgTextsTest, TheShippedFilesDefineTheSameParametersInEveryLanguage)
{
    std::vector<std::vector<std::string>> sx2Items;
    for (int language = 1; language <= 4; ++language) {
        const auto path = std::filesystem::path(KV_RESOURCE_DIR) / progLanguageFileName(language);
        const common::TextLinesResult lines = common::readTextLines(path.string());
        ASSERT_TRUE(lines.ok) << path;
        const ProgTexts texts = textsOf(lines.lines);
        const ParameterTables tables = buildParameterTables(texts);
        EXPECT_FALSE(texts.text(470).empty());
        EXPECT_FALSE(tables.dcc[1][kColumnName].empty());
        EXPECT_FALSE(tables.dcc[29][kColumnName].empty());
        std::vector<std::string> numbers;
        // Names differ between the languages, so only the first seven characters of an item, such
        // as "Par 005", are kept, followed by maximum and default.
        for (const std::string &item : parameterItems(1, tables))
            numbers.push_back(item.substr(0, 7) + " " + (*tables.sx2Row(parameterOfItem(item)))[kColumnMaximum] + " " +
                              (*tables.sx2Row(parameterOfItem(item)))[kColumnDefault]);
        sx2Items.push_back(numbers);
    }
    // Four empty lists would compare equal, so the first must have real content. Index i in a
    // failure below means language i + 1.
    EXPECT_GT(sx2Items[0].size(), 20u);
    for (size_t i = 1; i < sx2Items.size(); ++i)
        EXPECT_EQ(sx2Items[i], sx2Items[0]) << i;
}

} // namespace
