/*
 * Exercises copying and moving timetable lines, and the checks made on the entries beforehand. The
 * line tests fill the fixture's document through put and then call the functions directly.
 * copyLines writes a snapshot of one sequence into another, while moveLines works within a single
 * sequence. A CopyRange is written as first line, destination line, last line, so the offset is
 * the second number minus the first.
 */
#include "schededit/LineCopy.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace schededit {
namespace {

struct LineCopyTest : ::testing::Test {
    TimetableDocument doc;
    EditorTexts texts;

    void SetUp() override
    {
        // Loads the texts of language 1, because the entry checks compare messages with texts.text
        // and in one case with a German literal.
        texts.storeLanguageBytes(test::readBytes(std::string(KV_RESOURCE_DIR) + "/" + EditorTexts::languageFileName(1)));
    }
    // Stores the action and files it under its place. The returned reference is to the action in
    // the document, so a test can still set jumps, labels and values after the call.
    TimetableAction &put(int sequence, int line, const std::string &comment)
    {
        TimetableAction a;
        a.sequence = int16_t(sequence);
        a.line = int16_t(line);
        a.comment = comment;
        TimetableAction &added = doc.append(a);
        doc.index(sequence, line, added);
        return added;
    }
    // An empty place reads "-", which keeps it apart from a line whose comment is empty.
    std::string comment(int sequence, int line) const
    {
        const TimetableAction *a = doc.at(sequence, line);
        return a ? a->comment : "-";
    }
};

TEST_F(LineCopyTest, CopyBetweenSequencesMovesJumpsAndActionNumbers)
{
    TimetableAction &jump = put(1, 15, "jump");
    jump.thenLine = 15;
    jump.elseLine = 0;
    TimetableAction &go = put(1, 12, "go");
    // No command letters are set in this test, so the label has to tell that value1 is an action
    // number.
    go.label1 = "Akt";
    go.value1 = "12";
    TimetableAction &timer = put(1, 11, "timer");
    timer.label1 = "Tmr";
    timer.value1 = "7";
    TimetableAction &loco = put(1, 13, "loco");
    loco.label2 = "Lok";
    loco.value2 = "BR 01";
    put(2, 101, "overwritten by an empty line");
    put(1, 0, "").groupName = "V 200";
    put(2, 0, "").groupName = "E 10";

    // The offset is 100 - 10 = 90, so the jump to 15 becomes 105, while 0 means no jump and stays
    // 0. With timers set, timer 7 becomes 2, the number of the destination sequence.
    copyLines(doc, snapshotSequence(doc, 1), 2, {10, 100, 20}, {.timers = true});
    EXPECT_EQ(doc.at(2, 105)->thenLine, 105);
    EXPECT_EQ(doc.at(2, 105)->elseLine, 0);
    EXPECT_EQ(doc.at(2, 102)->value1, "102");
    EXPECT_EQ(doc.at(2, 101)->value1, "2");
    EXPECT_EQ(doc.at(2, 103)->value2, "E 10"); // the destination's loco
    EXPECT_EQ(doc.at(2, 103)->sequence, 2);
    EXPECT_EQ(doc.at(2, 0)->groupName, "E 10");
    EXPECT_EQ(doc.at(1, 15)->thenLine, 15); // the source stays
    EXPECT_TRUE(doc.modified);

    copyLines(doc, snapshotSequence(doc, 1), 2, {10, 1, 20}, {.locoName = true});
    EXPECT_EQ(doc.at(2, 3)->value1, "12"); // a negative offset keeps action numbers
    EXPECT_EQ(doc.at(2, 6)->thenLine, 6);
    EXPECT_EQ(doc.at(2, 4)->value2, "BR 01");
    EXPECT_EQ(doc.at(2, 0)->groupName, "V 200");
}

TEST_F(LineCopyTest, ParametersAreKnownByTheirCommandWhateverLanguageTheLabelsAreIn)
{
    // Lines written by the English editor carry English labels.
    TimetableAction &counter = put(1, 10, "counter");
    counter.letters = {'Z', 'A'};
    counter.label1 = "Cnt";
    counter.value1 = "9";
    TimetableAction &go = put(1, 11, "go");
    go.letters = {'G', 'N'};
    go.label1 = "Act";
    go.value1 = "10";
    TimetableAction &loco = put(1, 12, "loco");
    loco.letters = {'L', 'L'};
    loco.label2 = "Loco";
    loco.value2 = "BR 01";
    put(2, 0, "").groupName = "E 10";

    copyLines(doc, snapshotSequence(doc, 1), 2, {10, 20, 12}, {.counters = true});
    EXPECT_EQ(doc.at(2, 20)->value1, "2");  // the destination's counter
    EXPECT_EQ(doc.at(2, 21)->value1, "20"); // the action number moves with the lines
    EXPECT_EQ(doc.at(2, 22)->value2, "E 10");
}

TEST_F(LineCopyTest, LinesBeyond1999AreCutOff)
{
    put(1, 10, "a");
    put(1, 12, "b");
    copyLines(doc, snapshotSequence(doc, 1), 2, {10, 1998, 12}, {});
    EXPECT_EQ(comment(2, 1998), "a");
    EXPECT_EQ(comment(2, 1999), "-");
    EXPECT_EQ(doc.at(2, 2000), nullptr);
}

TEST_F(LineCopyTest, OverlappingMovesAndCopiesKeepEveryLine)
{
    for (int i = 1; i <= 5; ++i)
        put(1, i, "line " + std::to_string(i));
    moveLines(doc, 1, {1, 3, 5}, true, false, false);
    const std::vector<std::string> moved {"-", "-", "line 1", "line 2", "line 3", "line 4", "line 5"};
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(comment(1, i), moved[size_t(i - 1)]) << i;
    EXPECT_EQ(doc.at(1, 7)->line, 7);

    moveLines(doc, 1, {3, 2, 7}, false, false, false);
    const std::vector<std::string> copied {"-", "line 1", "line 2", "line 3", "line 4", "line 5", "line 5"};
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(comment(1, i), copied[size_t(i - 1)]) << i;
}

TEST_F(LineCopyTest, MoveAdjustsJumpsOnlyWithItsBoxes)
{
    TimetableAction &a = put(1, 20, "a");
    a.thenLine = 21;
    a.elseLine = 22;
    a.letters.group = 'G';
    a.value1 = "25";
    // The offset is -15: jumps 21 and 22 become 6 and 7, but the action number 25 stays because
    // its flag is off.
    moveLines(doc, 1, {20, 5, 30}, true, true, false);
    EXPECT_EQ(comment(1, 20), "-");
    EXPECT_EQ(doc.at(1, 5)->thenLine, 6);
    EXPECT_EQ(doc.at(1, 5)->elseLine, 7);
    EXPECT_EQ(doc.at(1, 5)->value1, "25");
    // The flags are swapped and the offset is +15, so now 25 becomes 40 and the jump stays at 6.
    moveLines(doc, 1, {5, 20, 6}, true, false, true);
    EXPECT_EQ(doc.at(1, 20)->thenLine, 6);
    EXPECT_EQ(doc.at(1, 20)->value1, "40");
}

TEST_F(LineCopyTest, EntriesAreCheckedInOrder)
{
    struct Case {
        int source, destination;
        CopyRange range;
        CopyField field;
        int text;
    };
    const Case cases[] = {
        {3, 2, {1, 1, 5}, CopyField::Source, 182},
        {1, 0, {1, 1, 5}, CopyField::Destination, 183},
        {1, 1, {1, 1, 5}, CopyField::Destination, 184},
        {1, 2, {0, 1, 5}, CopyField::First, 186},
        {1, 2, {1, 2000, 5}, CopyField::DestinationLine, 187},
        {3, 2, {1, 1, 2000}, CopyField::Last, 188}, // the last failing check wins
        {1, 2, {1, 1, 5}, CopyField::None, 0},
    };
    for (const Case &c : cases) {
        const CopyCheck check = checkCopyLines(texts, c.source, c.destination, false, c.range);
        EXPECT_EQ(check.field, c.field) << c.text;
        // A text of 0 marks the case that passes; the others need only begin with the expected
        // text, as the entered number and limits follow it.
        if (c.text) {
            EXPECT_EQ(check.message.rfind(texts.text(c.text), 0), 0u) << check.message;
        }
    }
    EXPECT_EQ(checkCopyLines(texts, 1, 2000, false, {1, 1, 5}).message,
              texts.text(183) + "2000" + texts.text(180) + "\n" + texts.text(181) + "2  )");
    // The same source and destination gave text 184 in the table; with the fourth argument true
    // they are accepted.
    EXPECT_EQ(checkCopyLines(texts, 1, 1, true, {1, 1, 5}).field, CopyField::None);

    // First and last line are both 5, and equality is already refused. The message is compared
    // whole, including its trailing blanks.
    const CopyCheck same = checkMoveLines(texts, {5, 1, 5});
    EXPECT_EQ(same.message, "'von Aktion' ist größer oder gleich 'bis Aktion'      ");
    EXPECT_FALSE(same.emptyField);
    EXPECT_EQ(checkMoveLines(texts, {1, 2000, 5}).field, CopyField::DestinationLine);
}

} // namespace
} // namespace schededit
