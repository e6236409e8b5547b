/*
 * Feeds language files, both made up and shipped, into EditorTexts and checks the numbered texts
 * and the drop-down lists that ValueLists builds from them. Texts must be stored before build is
 * called, because the block, signal, turnout and comparison words come out of them. The files hold
 * code page 1252 bytes, while the texts are compared as UTF-8. The last test lists a folder by
 * extension, the source of names for the file drop-downs.
 */
#include "schededit/EditorTexts.h"
#include "schededit/ValueLists.h"
#include "TestSupport.h"
#include "common/Cp1252.h"

#include <gtest/gtest.h>

using namespace schededit;
using namespace schededit::test;

// A line is a number, a comma, one character that is dropped whatever it is, and the text. Thus
// "55,xText" gives "Text" and "8,x" gives nothing.
TEST(EditorTexts, LinesGoToTheirNumbers)
{
    EditorTexts t;
    t.storeLanguageBytes("55,xText\r\n"
                         "123, Nachricht\r\n"
                         "1001, nie\r\n"
                         "ohne Komma\r\n"
                         "0, null\r\n"
                         "1000,-letzte\r\n"
                         "7,\r\n"
                         "8,x\r\n" +
                         std::string("9, ") + std::string(250, 'w') + "\r\n");
    EXPECT_EQ(t.text(55), "Text");
    EXPECT_EQ(t.text(123), "Nachricht");
    EXPECT_EQ(t.text(1000), "letzte");
    // Numbers run from 1 to 1000. Lines outside that range are passed over, and asking for such a
    // number gives an empty text.
    EXPECT_EQ(t.text(1001), "");
    EXPECT_EQ(t.text(0), "");
    EXPECT_EQ(t.text(7), "");
    EXPECT_EQ(t.text(8), "");
    // 250 characters go in and 200 are kept.
    EXPECT_EQ(t.text(9).size(), 200u);

    // A second file changes only the texts it holds.
    t.storeLanguageBytes(common::utf8ToCp1252("55, Fahrplan-Editor äöü\r\n"));
    EXPECT_EQ(t.text(55), "Fahrplan-Editor äöü");
    EXPECT_EQ(t.text(123), "Nachricht");
}

TEST(EditorTexts, FileNamesByLanguage)
{
    // Both kinds of file share the numbering of the languages: 1 DE, 2 EN, 3 IT, 4 FR.
    EXPECT_EQ(EditorTexts::languageFileName(1), "Fahrplan_V4.Lang_DE");
    EXPECT_EQ(EditorTexts::languageFileName(4), "Fahrplan_V4.Lang_FR");
    EXPECT_EQ(EditorTexts::overlayFileName(2), "Kommandos_V4.Lang_EN");
    EXPECT_EQ(EditorTexts::overlayFileName(3), "Kommandos_V4.Lang_IT");
}

TEST(EditorTexts, ShippedFilesHoldTheWordsTheDeskCompares)
{
    for (int language = 1; language <= 4; ++language) {
        // A new object for each language, since storing a file leaves the texts it doesn't
        // mention. A word missing from one file would otherwise be covered by the file before.
        EditorTexts t;
        t.storeLanguageBytes(readBytes(std::string(KV_RESOURCE_DIR) + "/" + EditorTexts::languageFileName(language)));
        SCOPED_TRACE(language);
        ValueLists lists;
        lists.build({}, t);
        EXPECT_EQ(lists.list(ValueListKind::BlockWord), "belegt\nfrei\nangefordert\nverfügbar");
        EXPECT_EQ(lists.list(ValueListKind::SignalWord), "HP0\nHP1\nHP2\nSH1\nangefordert");
        EXPECT_EQ(lists.list(ValueListKind::TurnoutWord, 'T'), "rund\ngerade\nangefordert");
        // The leading line feed makes an empty first item, so the drop-down for group W also
        // offers no word at all. The same kind gives other words for group T.
        EXPECT_EQ(lists.list(ValueListKind::TurnoutWord, 'W'), "\nwarten\ntesten");
        const std::string cmp = lists.list(ValueListKind::Comparison);
        EXPECT_EQ(cmp.substr(0, 3), "=\ng");
        EXPECT_NE(cmp.find("\nk"), std::string::npos);
        EXPECT_FALSE(t.text(55).empty());
    }
}

// A drop-down offers the words the desk compares, as the language files hold them, alone: in
// every language one word per entry, never a word of one language with its meaning in another.
TEST(ValueLists, TheComparedWordsStandAloneInEveryLanguage)
{
    struct Case {
        ValueListKind kind;
        char group;
        std::string words;
    };
    // The expected words are the same for all four languages. Group 0 stands with the kinds whose
    // words are asked for without a group.
    const std::vector<Case> cases = {
        {ValueListKind::BlockWord, 0, "belegt\nfrei\nangefordert\nverfügbar"},
        {ValueListKind::SignalWord, 0, "HP0\nHP1\nHP2\nSH1\nangefordert"},
        {ValueListKind::TurnoutWord, 'W', "\nwarten\ntesten"},
        {ValueListKind::TurnoutWord, 'T', "rund\ngerade\nangefordert"},
        {ValueListKind::Comparison, 0, "=\ngrösser\nkleiner"},
        {ValueListKind::Bus, 0, "0\n1\n2\n3\n4\n5\n6\n7\n8"},
    };
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        EditorTexts t;
        t.storeLanguageBytes(readBytes(std::string(KV_RESOURCE_DIR) + "/" + EditorTexts::languageFileName(language)));
        ValueLists lists;
        lists.build({}, t);
        for (const Case &c : cases)
            EXPECT_EQ(lists.list(c.kind, c.group), c.words);
    }
}

TEST(ValueLists, ListsByKind)
{
    EditorTexts t;
    // Block words are put in lower case. Capital letters of the code page lie 32 below their small
    // ones, À at C0 and à at E0, and the sign × at D7 moves along with them to ÷ at F7.
    t.storeLanguageBytes(common::utf8ToCp1252("193, BELEGT\r\n196, VERFÜGBAR\r\n195, ÀÞ×\r\n"));
    ValueLists lists;
    lists.build({{"BR 01", "V 200"}, {"pfiff.wav"}, {"A.FP3", "b.fp3"}}, t);
    EXPECT_EQ(lists.list(ValueListKind::Locomotive), "BR 01\nV 200");
    EXPECT_EQ(lists.list(ValueListKind::OptionalLocomotive), "BR 01\nV 200");
    EXPECT_EQ(lists.list(ValueListKind::SoundFile), "pfiff.wav");
    EXPECT_EQ(lists.list(ValueListKind::TimetableFile), "A.FP3\nb.fp3");
    EXPECT_EQ(lists.list(ValueListKind::Bus), "0\n1\n2\n3\n4\n5\n6\n7\n8");
    // The words come from texts 193 to 196 in order. Text 194 isn't stored and leaves an empty
    // item, so the later words keep their positions.
    EXPECT_EQ(lists.list(ValueListKind::BlockWord), "belegt\n\nàþ÷\nverfügbar");
    EXPECT_EQ(lists.list(ValueListKind::Free), "");
}

TEST(ValueLists, FolderListingsByExtension)
{
    TempDir dir;
    // The folder whose name ends in .fp3 must not be listed, for only files count.
    std::filesystem::create_directories(dir.path / "Fahrplan" / "sub.fp3");
    for (const char *name : {"b.fp3", "A.FP3", "c.fp3.bak", "notes.txt", ".fp3"})
        writeBytes((dir.path / "Fahrplan" / name).string(), "x");
    // The extension matches in either case but has to be the last one, which rules out c.fp3.bak.
    // A file named just .fp3 has no name before the extension and is left out.
    EXPECT_EQ(filesWithExtension((dir.path / "Fahrplan").string(), ".fp3"),
              (std::vector<std::string>{"A.FP3", "b.fp3"}));
    // No Sound folder was created; a missing folder gives an empty list and no exception.
    EXPECT_TRUE(filesWithExtension((dir.path / "Sound").string(), ".wav").empty());
}
