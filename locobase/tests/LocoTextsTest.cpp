/*
 * Checks how numbered text lines are spread over the tables of LocoTexts, and how the category
 * names are read and written. Language lines are filed by their number, category lines by a number
 * from 1 to 20, and lines that fit nowhere are dropped. The file tests use common::readTextLines()
 * and feed its lines to the store methods, the same way for a temporary category file as for the
 * language files in the resource folder.
 */
#include "locobase/LocoTexts.h"
#include "common/TextLines.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace locobase;

TEST(LocoTexts, LanguageLinesGoToTheirTables)
{
    LocoTexts t;
    // The number selects the table and the entry: 605 is listA[5], 682 is listD[2], 701 is
    // listB[1] and 830 is listC[30]. Number 650 lies beyond listA and 900 beyond the texts. The
    // second line for 5 replaces the first.
    t.storeLanguageLines({"005, Wort", "5,Kurz", "605, Dampf", "650, zu weit", "682, km", "701, B1", "830, C30",
                          "   ", "900, nichts"});
    // In "5,Kurz" only the z is left from the sixth character on.
    EXPECT_EQ(t.text(5), "z");   // the text always starts at the sixth character
    EXPECT_EQ(t.listA[5], "Dampf");
    EXPECT_EQ(t.listD[2], "km");
    EXPECT_EQ(t.listB[1], "B1");
    EXPECT_EQ(t.listC[30], "C30");
    for (const std::string &s : t.listA)
        EXPECT_NE(s, "zu weit");
    EXPECT_EQ(t.text(900), "");

    LocoTexts u;
    u.storeLanguageLines({"005, Wort"});
    EXPECT_EQ(u.text(5), "Wort");
}

TEST(LocoTexts, CategoryFileRoundTripWithAMissingLine)
{
    LocoTexts t;
    t.storeCategoryLines({" 01, Dampf", " 02, Elektro", " 04, Äußeres", " 21, zu viel", "xx"});
    EXPECT_EQ(t.categories[1], "Dampf");
    EXPECT_EQ(t.categories[3], "");
    EXPECT_EQ(t.categories[4], "Äußeres");
    const std::vector<std::string> lines = t.categoryLines();
    // One line is written for each of the 20 categories, empty or not. Category n stands at index
    // n - 1, so the missing 3 appears as " 03, " at index 2.
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], " 01, Dampf");
    EXPECT_EQ(lines[2], " 03, ");
    EXPECT_EQ(lines[19], " 20, ");
}

TEST(LocoTexts, LanguageFileNames)
{
    EXPECT_EQ(locoLanguageFileName(1), "RorOD_V4.Lang_DE");
    EXPECT_EQ(locoLanguageFileName(3), "RorOD_V4.Lang_IT");
    // A language number without a file of its own falls back to the German one.
    EXPECT_EQ(locoLanguageFileName(9), "RorOD_V4.Lang_DE");
}

TEST(LocoTexts, CategoryFileKeepsCommasAndEmptyNamesAndDropsBadLines)
{
    LocoTexts t;
    t.categories[1] = "Dampf, alt";
    t.categories[2] = "";
    t.categories[20] = "E-Lok,,Güter";
    const kvtest::TempFolder dir("kv_categories");
    const std::string path = dir.file("kv_categories.dat");
    ASSERT_TRUE(common::writeTextLines(path, t.categoryLines()).ok);
    LocoTexts back;
    // Preset so that the test notices if the line with the empty name were skipped: it has to
    // overwrite the old name.
    back.categories[2] = "old";
    const common::TextLinesResult read = common::readTextLines(path);
    ASSERT_TRUE(read.ok);
    back.storeCategoryLines(read.lines);
    EXPECT_EQ(back.categories, t.categories);

    LocoTexts bad;
    // Dropped are the numbers 0, 21 and -1, the line without a comma and the name of 41
    // characters. A name of exactly 40 is still taken, and bad lines do not stop the reading of
    // those after them.
    bad.storeCategoryLines({" 00, null", " 21, zu viel", "-1, minus", " 05 ohne Komma", " 06, " + std::string(41, 'x'),
                            " 07, " + std::string(40, 'y'), " 08, Rangier"});
    std::array<std::string, kCategoryCount + 1> expected{};
    expected[7] = std::string(40, 'y');
    expected[8] = "Rangier";
    EXPECT_EQ(bad.categories, expected);
}

// The decoder formats are named in the user's language; without a language line the format
// table's name stands.
TEST(LocoTexts, FormatNamesComeFromTheLanguageFile)
{
    for (int language = 1; language <= 4; ++language) {
        const auto path = std::filesystem::path(KV_RESOURCE_DIR) / locoLanguageFileName(language);
        const common::TextLinesResult lines = common::readTextLines(path.string());
        ASSERT_TRUE(lines.ok) << path;
        LocoTexts t;
        t.storeLanguageLines(lines.lines);
        for (int format = 0; format <= 10; ++format)
            EXPECT_FALSE(t.formatName(format).empty()) << language << "/" << format;
        // A name that is not empty could also come from the format table, so for English two names
        // are compared word for word.
        if (language == 2) {
            EXPECT_EQ(t.formatName(3), "DCC short,  28 steps");
            EXPECT_EQ(t.formatName(7), "Märklin Motorola old");
        }
    }
    // With no language lines stored, the name comes from the format table. Format 11 is outside
    // the table and gives an empty text.
    const LocoTexts none;
    EXPECT_EQ(none.formatName(5), "DCC lang,   28 FS");
    EXPECT_EQ(none.formatName(11), "");
}
