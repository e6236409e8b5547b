/*
 * Checks the operations on a whole sequence: replacing one loco by another within a range of
 * lines, renaming, completing a typed loco name and searching for a command forwards or backwards.
 * The functions are free functions that work on a TimetableDocument, so each test fills a small
 * document by append and index, calls one of them and reads the result back through doc.at().
 */
#include "schededit/SequenceTools.h"

#include <gtest/gtest.h>

namespace schededit {
namespace {

TEST(SequenceToolsTest, ReplaceRangesAreChecked)
{
    // The result is the number of an error text, or 0 when the range is good. The end must lie
    // above the start, so 1 to 1 fails with 246 just as 5 to 2 does; 1999 is the last line, so an
    // end of 2000 gives 247.
    EXPECT_EQ(checkReplaceRange(1, 1), 246);
    EXPECT_EQ(checkReplaceRange(5, 2), 246);
    EXPECT_EQ(checkReplaceRange(1, 2000), 247);
    EXPECT_EQ(checkReplaceRange(1, 1999), 0);
}

TEST(SequenceToolsTest, OnlyExactP2MatchesInTheRangeChange)
{
    TimetableDocument doc;
    auto put = [&doc](int line, const std::string &p1, const std::string &p2) {
        TimetableAction a;
        a.line = int16_t(line);
        a.value1 = p1;
        a.value2 = p2;
        doc.index(1, line, doc.append(a));
    };
    put(2, "BR 01", "BR 01");
    put(3, "", "br 01");
    put(4, "", "BR 01 ");
    put(9, "", "BR 01");
    replaceLoco(doc, 1, "BR 01", "V 200", 1, 8);
    EXPECT_EQ(doc.at(1, 2)->value2, "V 200");
    EXPECT_EQ(doc.at(1, 2)->value1, "BR 01");
    EXPECT_EQ(doc.at(1, 3)->value2, "br 01");
    EXPECT_EQ(doc.at(1, 4)->value2, "BR 01 ");
    EXPECT_EQ(doc.at(1, 9)->value2, "BR 01");
    ASSERT_NE(doc.at(1, 0), nullptr);
    EXPECT_EQ(doc.at(1, 0)->groupName, "V 200");
    EXPECT_EQ(doc.currentLocoName, "V 200");
    EXPECT_TRUE(doc.modified);
}

TEST(SequenceToolsTest, RenamingSetsTheHeaderTitleAndTheListEntry)
{
    TimetableDocument doc;
    EXPECT_EQ(sequenceListEntry(doc, 2), "02");
    // An empty name for a sequence without a header must not create an empty header or mark the
    // document as modified.
    EXPECT_FALSE(renameSequence(doc, 2, ""));
    EXPECT_EQ(doc.at(2, 0), nullptr);
    EXPECT_FALSE(doc.modified);
    EXPECT_TRUE(renameSequence(doc, 2, "Bahnübergang"));
    EXPECT_EQ(sequenceListEntry(doc, 2), "02  Bahnübergang");
    EXPECT_TRUE(doc.modified);
}

TEST(SequenceToolsTest, CompletionPicksTheFirstEntryInEitherCase)
{
    const std::vector<std::string> locos {"BR 01", "lok 7", "Lok 9"};
    // A prefix in either case is enough, and the first hit in list order wins: "l" fits both "lok
    // 7" and "Lok 9" and gives 1. An empty text would fit everything but gives -1.
    EXPECT_EQ(completionIndex(locos, "l"), 1);
    EXPECT_EQ(completionIndex(locos, "LOK 9"), 2);
    EXPECT_EQ(completionIndex(locos, "x"), -1);
    EXPECT_EQ(completionIndex(locos, ""), -1);
}

} // namespace
} // namespace schededit

namespace schededit {
namespace {

TEST(SequenceToolsTest, FindsCommandsByExactNamesInBothDirections)
{
    CommandCatalogue catalogue;
    catalogue.BuildCommandCatalogue();
    const auto groups = groupNames(catalogue);
    ASSERT_FALSE(groups.empty());
    const auto commands = commandNames(catalogue, groups[0]);
    ASSERT_TRUE(commands && !commands->empty());
    EXPECT_FALSE(commandNames(catalogue, "no such group"));

    TimetableDocument doc;
    for (int line : {3, 8, 12}) {
        TimetableAction a;
        a.groupName = "Block";
        a.commandName = line == 8 ? "frei" : "belegt";
        doc.index(1, line, doc.append(a));
    }
    EXPECT_EQ(findCommandLine(doc, 1, "Block", "belegt", 1, +1), 3);
    EXPECT_EQ(findCommandLine(doc, 1, "Block", "belegt", 4, +1), 12);
    EXPECT_EQ(findCommandLine(doc, 1, "Block", "belegt", 11, -1), 3);
    EXPECT_EQ(findCommandLine(doc, 1, "Block", "belegt", 2, -1), 0);
    EXPECT_EQ(findCommandLine(doc, 1, "block", "belegt", 1, +1), 0);
}

} // namespace
} // namespace schededit
