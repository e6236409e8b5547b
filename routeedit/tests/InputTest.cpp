/*
 * Checks the limits on typed route input, the header edits of a route document, and the reading of
 * the language preference and of numbered texts. The limit functions are called directly, while
 * the later tests go through a RouteDocument, a file in a TestFolder or bytes given to storeBytes.
 * Each test builds what it needs, so their order does not matter.
 */
#include "TestFolder.h"
#include "routeedit/RouteDocument.h"
#include "routeedit/RouteEditTexts.h"
#include "routeedit/RouteInputLimits.h"

#include "common/Log.h"

#include <gtest/gtest.h>

using namespace routeedit;
using namespace routeedit::test;

TEST(RouteInput, RouteSelector)
{
    EXPECT_EQ(routeSelectorNumber("1200"), 999);
    EXPECT_EQ(routeSelectorNumber("12"), 12);
    EXPECT_EQ(routeSelectorNumber(" 7x"), 7);
    EXPECT_EQ(routeSelectorNumber("0"), 0);
    EXPECT_EQ(routeSelectorNumber(""), std::nullopt);
    EXPECT_EQ(routeSelectorNumber("-3"), std::nullopt);
}

TEST(RouteInput, LocoTriggerNameMustLeaveRoomForItsKey)
{
    // Name and key share a fixed space: key 16 has two digits and leaves ten characters, key 9
    // leaves eleven.
    EXPECT_FALSE(locoTriggerFits("Dampflok 01", 16)) << "11 characters and key 16 would read back as key 1";
    EXPECT_TRUE(locoTriggerFits("Dampflok 1", 16));
    EXPECT_TRUE(locoTriggerFits("Dampflok 01", 9));
    EXPECT_FALSE(locoTriggerFits("Dampflok 012", 9)) << "12 characters lose the key";
    EXPECT_FALSE(locoTriggerFits("V200", 0));
    EXPECT_FALSE(locoTriggerFits("V200", 17));
    // These two names have 15 and 16 characters, one on each side of the limit.
    EXPECT_TRUE(stateTextFits("Pfiff_lang.wav!"));
    EXPECT_FALSE(stateTextFits("Pfiff_lang_2.wav"));
    EXPECT_TRUE(elementNumberFits(999));
    EXPECT_FALSE(elementNumberFits(1000));
    EXPECT_FALSE(elementNumberFits(-1));
}

TEST(RouteInput, HeaderEditsKeepWhatTheFileCanHold)
{
    RouteDocument doc;
    EXPECT_FALSE(doc.modified());
    // Routes 0 and 1000 lie outside the range, and a refused edit must not mark the document as
    // modified.
    EXPECT_FALSE(doc.setRouteName(0, "x"));
    EXPECT_FALSE(doc.setRouteName(1000, "x"));
    EXPECT_FALSE(doc.modified());
    EXPECT_TRUE(doc.setRouteName(5, std::string(45, 'a') + "ä"));
    EXPECT_EQ(doc.layout().routes[5].name, std::string(40, 'a'));
    EXPECT_TRUE(doc.modified());
    // The name has 41 characters in 43 bytes; 40 characters in 41 bytes remain.
    EXPECT_EQ(limitRouteName(std::string(39, 'b') + "äö"), std::string(39, 'b') + "ä") << "cut by characters";
    EXPECT_TRUE(doc.setRouteTime(5, 250));
    EXPECT_EQ(doc.layout().routes[5].time, kTimeMax);
    EXPECT_TRUE(doc.setRouteFlag(5, true));
    // Setting the flag to the value it already has reports no change.
    EXPECT_FALSE(doc.setRouteFlag(5, true));
}

TEST(RouteEditPreferences, LanguageOutside1To4IsGerman)
{
    TestFolder dir;
    common::CollectingLog log;
    EXPECT_EQ(readLanguage(dir.file(kPreferenceFileName), log), 1) << "missing file";
    for (const auto &[stored, language] : {std::pair{"0", 1}, {"7", 1}, {"-2", 1}, {"3", 3}, {"4", 4}}) {
        dir.write(kPreferenceFileName, std::string("[Sprache]\r\nSprache = ") + stored + "\r\n");
        EXPECT_EQ(readLanguage(dir.file(kPreferenceFileName), log), language) << stored;
    }
    ASSERT_TRUE(writeLanguage(dir.file(kPreferenceFileName), 2).ok);
    EXPECT_EQ(bytesOf(dir.file(kPreferenceFileName)), "[Sprache]\r\nSprache = 2\r\n");
    EXPECT_EQ(readLanguage(dir.file(kPreferenceFileName), log), 2);
}

TEST(RouteEditLanguageFile, NumbersAbove400AndBlankLinesAreSkipped)
{
    RouteEditTexts texts;
    common::CollectingLog log;
    // The literal is split after \xDF because the following e would be read as another hex digit.
    texts.storeBytes("0,Datei\r\n\r\n   \r\n0051,Fahrstra\xDF" "e:\r\n601,zu hoch\r\n600, Rand \r\nohne Komma\r\n",
                     "routeedit_V4.Lang_DE", log);
    EXPECT_EQ(texts.text(0), "Datei");
    EXPECT_EQ(texts.text(51), "Fahrstraße:");
    EXPECT_EQ(texts.text(600), " Rand ") << "blanks around a text are part of it";
    EXPECT_EQ(texts.text(601), "");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("line 5"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(languageFileName(4), "routeedit_V4.Lang_FR");
    EXPECT_EQ(helpFileName(4), helpFileName(2)) << "French uses the English page";
}
