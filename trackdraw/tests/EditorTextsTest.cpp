/*
 * Feeds language file contents to EditorTexts as bytes and looks the texts up again by number. A
 * line holds a number, a comma and the text; numbers 1 to 1400 are kept and other lines store
 * nothing. The tests also cover trimming, the length limit, the replacement of one language by the
 * next, the log entry for a rejected line, and the file names chosen by language number.
 */
#include "trackdraw/EditorTexts.h"

#include <gtest/gtest.h>

using namespace trackdraw;

namespace {

// A line to store and the number to look up afterwards. With stored at nullptr the lookup has to
// give an empty text, as it does for a number that was never set.
struct LineCase {
    const char *line;
    int number;
    const char *stored; // nullptr: nothing stored under number
};

class LanguageLines : public ::testing::TestWithParam<LineCase> {};

} // namespace

TEST_P(LanguageLines, StoreAsTheLineRuleSays)
{
    const LineCase c = GetParam();
    EditorTexts texts;
    common::CollectingLog log;
    texts.storeBytes(std::string(c.line) + "\r\n", "trackdraw_V4.Lang_DE", log);
    EXPECT_EQ(texts.text(c.number), c.stored ? c.stored : "");
}

INSTANTIATE_TEST_SUITE_P(Rules, LanguageLines,
                         ::testing::Values(LineCase{"50,  x  ", 50, "x"},          // below 100: trimmed
                                           LineCase{"150,  x", 150, "  x"},        // from 100 on: as written
                                           LineCase{"803,Open ", 803, "Open "},
                                           LineCase{"1400,last", 1400, "last"},
                                           LineCase{"no comma here", 0, nullptr},
                                           LineCase{"0,a", 0, nullptr},
                                           LineCase{"1401,a", 1401, nullptr},
                                           LineCase{"x7,a", 7, nullptr}));

TEST(EditorTexts, TextsAreCutAt500CharactersAndALoadReplacesThePreviousLanguage)
{
    EditorTexts texts;
    common::CollectingLog log;
    texts.storeBytes("200," + std::string(600, 'a') + "\r\n201,only German\r\n", "de", log);
    EXPECT_EQ(texts.text(200).size(), 500u);
    // The second load clears the whole table first: 201 is absent from the new bytes and must come
    // back empty, not in the old language.
    texts.storeBytes("200,b\r\n", "en", log);
    EXPECT_EQ(texts.text(200), "b");
    EXPECT_EQ(texts.text(201), "");
}

TEST(EditorTexts, ALineOutsideTheTableIsLoggedWithItsFileAndLine)
{
    EditorTexts texts;
    common::CollectingLog log;
    texts.storeBytes("1,a\r\n1401,b\r\n", "trackdraw_V4.Lang_EN", log);
    EXPECT_TRUE(log.contains("trackdraw_V4.Lang_EN line 2")) << (log.lines().empty() ? "" : log.lines()[0]);
}

TEST(EditorTexts, LanguageFilesAndHelpPagesByLanguage)
{
    EXPECT_EQ(languageFileName(1), "trackdraw_V4.Lang_DE");
    EXPECT_EQ(languageFileName(4), "trackdraw_V4.Lang_FR");
    EXPECT_EQ(helpFileName(1), "trackdrawV3.html");
    EXPECT_EQ(helpFileName(4), "trackdrawV3_EN.html"); // French has no page of its own
}
