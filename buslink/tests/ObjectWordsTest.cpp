#include "ShippedTexts.h"

#include "buslink/ObjectWords.h"

#include <gtest/gtest.h>

#include <vector>

using namespace buslink;
using namespace buslink::test;

namespace
{

std::vector<TraceWord> allObjectWords()
{
    std::vector<TraceWord> words(std::begin(kObjectWords), std::end(kObjectWords));
    words.insert(words.end(), std::begin(kBlockOccupiedWords), std::end(kBlockOccupiedWords));
    words.insert(words.end(), std::begin(kBlockFreedWords), std::end(kBlockFreedWords));
    words.insert(words.end(), std::begin(kBlockStateWords), std::end(kBlockStateWords));
    words.insert(words.end(), std::begin(kRouteStateWords), std::end(kRouteStateWords));
    return words;
}

// The object protocol's file keeps the German language file's entries byte for byte, and
// every other language has its own entry for the window.
TEST(ObjectWords, TheGermanEntriesAreTheFilesWordsAndEveryLanguageHasOne)
{
    for (const TraceWord &word : allObjectWords()) {
        EXPECT_EQ(shippedDeskTexts(1).uiText(word.number), word.german) << word.number;
        for (int language : { 2, 3, 4 })
            EXPECT_FALSE(shippedDeskTexts(language).uiText(word.number).empty())
                << word.number << " in language " << language;
    }
}

// A kind word names the object in the desk's language (the kind list's entry) and in German;
// a phrase is filled alike in both forms.
TEST(ObjectWords, KindsAndPhrasesCarryBothForms)
{
    const auto english = [](int n) { return shippedDeskTexts(2).uiText(n); };
    struct Row {
        const char *kindWord, *shown;
    } const rows[] = { { "Weiche", "Turnout" }, { "Fahrstrasse", "Route" }, { "Signal", "Signal" },
        { "Schranke", "Level crossing" }, { "Lok", "Loco" }, { "VAnzeige", "VAnzeige" } };
    for (const Row &row : rows) {
        const TraceText kind = objectKind(row.kindWord, english);
        EXPECT_EQ(kind.shown, row.shown);
        EXPECT_EQ(kind.filed, row.kindWord);
    }
    const TraceText filled = filledWord(object_word::RequestedByLoco, english, { ">V 200<" });
    EXPECT_EQ(filled.shown, "is requested by loco >V 200<");
    EXPECT_EQ(filled.filed, "ist von Lok >V 200< angefordert");
}

} // namespace
