#include "schededit/JumpTargets.h"
#include "schededit/LineCopy.h"

#include "GridTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace schededit {
namespace {

struct LineOperationsTest : test::GridFixture {
    void SetUp() override
    {
        GridFixture::SetUp();
        doc.rebuild = false;
    }
    // Files an action at a line; group 'G' takes p1 as its action number.
    TimetableAction &put(int line, char group, int then = 0, int otherwise = 0, const std::string &p1 = {},
                         int sequence = 1)
    {
        TimetableAction a;
        a.sequence = int16_t(sequence);
        a.line = int16_t(line);
        a.letters.group = group;
        a.groupName = std::string(1, group) + "-group";
        a.thenLine = int16_t(then);
        a.elseLine = int16_t(otherwise);
        a.value1 = p1;
        a.comment = "line " + std::to_string(line);
        TimetableAction &added = doc.append(a);
        doc.index(sequence, line, added);
        return added;
    }
    void at(int line)
    {
        doc.currentLine = line - 1;
        grid.SetGridCell(line - 1, col::Group);
    }
    // Every line of sequence 1 as comment/then/else/p1, to compare whole sequences.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (int i = 1; i <= kLastRow + 1; ++i)
            if (const TimetableAction *a = doc.at(1, i))
                out.push_back(std::to_string(i) + ":" + a->comment + "/" + std::to_string(a->thenLine) + "/"
                              + std::to_string(a->elseLine) + "/" + a->value1);
        return out;
    }
};

TEST(JumpTargetsTest, RenumbersReferencesAtOrBehindThePlaceOnce)
{
    struct Case {
        int then, otherwise;
        std::string p1;
        char group;
        int delta;
        int thenAfter, elseAfter;
        std::string p1After;
    };
    const Case cases[] = {
        {5, 4, "", 'B', +1, 6, 4, ""},      // at the place moves, before it stays
        {6, 5, "", 'B', -1, 5, 4, ""},      // a cut: the cut line's own references go up one
        {0, 0, "5", 'G', +1, 0, 0, "6"},    // "G" action number exactly the place moves once
        {0, 0, "5", 'B', +1, 0, 0, "5"},    // p1 of other groups is no reference
        {0, 0, "x", 'G', +1, 0, 0, "x"},    // a non-number reads 0 and stays
    };
    for (const Case &c : cases) {
        TimetableDocument doc;
        TimetableAction a;
        a.line = 10;
        a.letters.group = c.group;
        a.thenLine = int16_t(c.then);
        a.elseLine = int16_t(c.otherwise);
        a.value1 = c.p1;
        a.comment = "kept";
        doc.index(1, 10, doc.append(a));
        TimetableAction other = a;
        doc.index(2, 10, doc.append(other));
        RenumberJumpTargets(doc, 1, 5, c.delta);
        EXPECT_EQ(doc.at(1, 10)->thenLine, c.thenAfter) << c.then;
        EXPECT_EQ(doc.at(1, 10)->elseLine, c.elseAfter) << c.otherwise;
        EXPECT_EQ(doc.at(1, 10)->value1, c.p1After) << c.p1;
        EXPECT_EQ(doc.at(1, 10)->comment, "kept");
        EXPECT_EQ(doc.at(2, 10)->thenLine, c.then); // the other sequence is untouched
    }
}

TEST(JumpTargetsTest, FindsReferencesThatWouldLeaveTheLines)
{
    TimetableDocument doc;
    TimetableAction a;
    a.thenLine = 1999;
    doc.index(1, 3, doc.append(a));
    TimetableAction b;
    b.letters.group = 'G';
    b.value1 = "1";
    doc.index(1, 7, doc.append(b));
    EXPECT_EQ(jumpsLeavingRange(doc, 1, 5, +1), std::vector<int>({3}));
    EXPECT_EQ(jumpsLeavingRange(doc, 1, 1, -1), std::vector<int>({7}));
    EXPECT_EQ(jumpsLeavingRange(doc, 1, 1, -1, 7), std::vector<int>());
    EXPECT_TRUE(jumpsLeavingRange(doc, 1, 2, -1).empty());
}

TEST_F(LineOperationsTest, InsertMovesLinesAndJumpsFollow)
{
    put(1, 'B', 5, 4);
    put(5, 'B');
    put(8, 'G', 0, 0, "5");
    at(5);
    ASSERT_TRUE(callback.InsertEmptyLine());
    EXPECT_EQ(doc.at(1, 5), nullptr);
    EXPECT_EQ(doc.at(1, 6)->comment, "line 5");
    EXPECT_EQ(doc.at(1, 6)->line, 6);
    EXPECT_EQ(doc.at(1, 1)->thenLine, 6);
    EXPECT_EQ(doc.at(1, 1)->elseLine, 4);
    EXPECT_EQ(doc.at(1, 9)->value1, "6");
    EXPECT_EQ(grid.text(5, col::Group), "B-group");
    EXPECT_TRUE(grid.text(4, col::Group).empty());
    EXPECT_EQ(grid.currentRow(), 4);
    EXPECT_TRUE(doc.modified);
}

TEST_F(LineOperationsTest, InsertIsRefusedWhenLine1999OrAJumpWouldBeLost)
{
    put(1999, 'B');
    at(10);
    const auto before = lines();
    EXPECT_FALSE(callback.InsertEmptyLine());
    EXPECT_EQ(lines(), before);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, texts.text(298));

    doc.remove(1, 1999);
    put(3, 'B', 1999);
    EXPECT_FALSE(callback.InsertEmptyLine());
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[1].text, texts.text(299) + "3");
    EXPECT_EQ(doc.at(1, 3)->thenLine, 1999);
    EXPECT_FALSE(doc.modified);
}

TEST_F(LineOperationsTest, CutMovesLinesUpAndLeavesLine1999Empty)
{
    put(3, 'B', 6, 5);
    put(5, 'B');
    put(6, 'B');
    put(1999, 'B');
    at(5);
    callback.CutLine();
    EXPECT_EQ(doc.at(1, 5)->comment, "line 6");
    EXPECT_EQ(doc.at(1, 1998)->comment, "line 1999");
    EXPECT_EQ(doc.at(1, 1999), nullptr);
    EXPECT_EQ(doc.at(1, 3)->thenLine, 5);
    EXPECT_EQ(doc.at(1, 3)->elseLine, 4); // pointed at the cut line
    EXPECT_EQ(callback.lineClipboard().comment, "line 5");
    EXPECT_TRUE(doc.modified);
}

TEST_F(LineOperationsTest, CuttingLine1WithJumpsToItIsRefused)
{
    put(1, 'B');
    put(4, 'G', 0, 0, "1");
    at(1);
    callback.CutLine();
    EXPECT_EQ(doc.at(1, 1)->comment, "line 1");
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, texts.text(299) + "4");
}

TEST_F(LineOperationsTest, UndoOfACutRestoresTheSequenceWithItsJumps)
{
    put(2, 'B', 5, 6);
    put(5, 'B', 2);
    put(6, 'G', 0, 0, "5");
    put(9, 'B', 7, 5);
    const auto before = lines();
    doc.jumpDisplay = true;
    at(5);
    callback.CutLine();
    EXPECT_NE(lines(), before);
    callback.UndoLastChange();
    EXPECT_EQ(lines(), before);
    EXPECT_FALSE(callback.hasUndoCopy());
    EXPECT_EQ(grid.text(4, col::Group), "B-group");
    // The cut reports the lines jumping to it, the undo's insert those jumping to the
    // opened place, then the jumps it put back onto the restored line.
    const std::vector<std::string> expected {
        "@5",
        texts.text(141) + "0002" + texts.text(145),
        texts.text(141) + "0008" + texts.text(146),
        "@5",
        texts.text(141) + "0002" + texts.text(146),
        "@5",
        texts.text(141) + "0002" + texts.text(145),
        texts.text(141) + "0006" + texts.text(147),
        texts.text(141) + "0009" + texts.text(146),
    };
    EXPECT_EQ(view.report, expected);
}

TEST_F(LineOperationsTest, ClearThenUndoPutsTheLineBackInItsPlace)
{
    put(5, 'B', 7);
    put(6, 'B');
    const auto before = lines();
    at(5);
    callback.ClearLine(true, 4);
    EXPECT_EQ(doc.at(1, 5), nullptr);
    EXPECT_TRUE(grid.text(4, col::Comment).empty());
    EXPECT_TRUE(doc.modified);
    callback.UndoLastChange();
    EXPECT_EQ(lines(), before);
}

TEST_F(LineOperationsTest, UndoBelongsToItsSequence)
{
    put(5, 'B');
    at(5);
    callback.ClearLine(false, 4);
    doc.currentSequence = 2;
    callback.UndoLastChange();
    EXPECT_TRUE(callback.hasUndoCopy());
    doc.currentSequence = 1;
    callback.UndoLastChange();
    EXPECT_NE(doc.at(1, 5), nullptr);
}

TEST_F(LineOperationsTest, PasteInsertsTheCopyWithItsJumpsUnchanged)
{
    at(3);
    callback.PasteLine(); // nothing copied yet: a groupless action
    ASSERT_NE(doc.at(1, 3), nullptr);
    EXPECT_TRUE(doc.at(1, 3)->groupName.empty());

    put(10, 'B', 12, 0);
    at(10);
    callback.CopyLine();
    at(20);
    callback.PasteLine();
    ASSERT_NE(doc.at(1, 20), nullptr);
    EXPECT_EQ(doc.at(1, 20)->thenLine, 12);
    EXPECT_EQ(doc.at(1, 20)->line, 20);
    EXPECT_EQ(grid.text(19, col::Then), "12");
}

TEST_F(LineOperationsTest, ChangingTheGroupCanBeUndone)
{
    put(3, 'B', 4);
    at(3);
    grid.gridChar('W');
    EXPECT_EQ(doc.at(1, 3)->letters.group, 'W');
    at(8);
    callback.UndoLastChange();
    EXPECT_EQ(doc.at(1, 3)->letters.group, 'B');
    EXPECT_EQ(doc.at(1, 3)->thenLine, 4);
    EXPECT_EQ(doc.at(1, 8), nullptr);
}

// Lines inserted or cut above the changed line move it; the undo goes back into the
// line where it now stands and leaves every other line alone.
TEST_F(LineOperationsTest, UndoFollowsItsLineThroughInsertsAndCuts)
{
    struct Case {
        const char *name;
        bool insert;  // else a cut of the empty line 2
        int undoneAt; // where the changed line 9 stands when undone
    };
    for (const Case c : {Case{"insert at 3", true, 10}, Case{"cut of line 2", false, 8}}) {
        SCOPED_TRACE(c.name);
        for (int l = 1; l <= 12; ++l)
            doc.remove(1, l);
        for (int l = 1; l <= 10; ++l)
            if (c.insert || l != 2)
                put(l, 'B');
        at(9);
        grid.gridChar('W');
        ASSERT_EQ(doc.at(1, 9)->letters.group, 'W');
        if (c.insert) {
            at(3);
            ASSERT_TRUE(callback.InsertEmptyLine());
        } else {
            at(2);
            callback.CutLine();
        }
        ASSERT_EQ(doc.at(1, c.undoneAt)->letters.group, 'W');
        const std::string before = doc.at(1, c.undoneAt - 1)->comment;
        callback.UndoLastChange();
        EXPECT_EQ(doc.at(1, c.undoneAt)->letters.group, 'B');
        EXPECT_EQ(doc.at(1, c.undoneAt)->comment, "line 9");
        EXPECT_EQ(doc.at(1, c.undoneAt)->line, c.undoneAt);
        ASSERT_NE(doc.at(1, c.undoneAt - 1), nullptr);
        EXPECT_EQ(doc.at(1, c.undoneAt - 1)->comment, before) << "the line above is left alone";
        EXPECT_EQ(doc.at(1, c.undoneAt - 1)->comment, "line 8");
    }
}


// The copy and move dialogs: a changed or cleared line's undo copy goes where its line
// went, and is dropped when a copy wrote over the line; it never writes over another line.
TEST_F(LineOperationsTest, UndoFollowsItsLineThroughCopiesAndMovesAndNeverWritesOverAnotherLine)
{
    struct Case {
        const char *name;
        bool clear; // else the group of line 9 is changed
        CopyRange range;
        bool move;
        int undoneAt; // where line 9 comes back; 0: the undo writes nothing
    };
    const Case cases[] = {
        {"changed, lines 12-14 moved to 8", false, {12, 8, 14}, true, 0},
        {"changed, lines 8-10 moved to 15", false, {8, 15, 10}, true, 16},
        {"changed, lines 12-14 copied to 8", false, {12, 8, 14}, false, 0},
        {"changed, lines 1-3 copied to 15", false, {1, 15, 3}, false, 9},
        {"cleared, lines 12-14 moved to 8", true, {12, 8, 14}, true, 0},
        {"cleared, lines 8-10 moved to 15", true, {8, 15, 10}, true, 16},
        {"cleared, lines 1-3 copied to 15", true, {1, 15, 3}, false, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        doc.ClearTimetable(false);
        for (int l = 1; l <= 20; ++l)
            put(l, 'B');
        at(9);
        if (c.clear)
            callback.ClearLine(false, 8);
        else
            grid.gridChar('W');
        moveLines(doc, 1, c.range, c.move, false, false);
        callback.linesCopied(1, c.range, c.move);
        at(11);
        const auto before = lines();
        callback.UndoLastChange();
        EXPECT_FALSE(callback.hasUndoCopy());
        if (c.undoneAt == 0) {
            EXPECT_EQ(lines(), before);
            continue;
        }
        ASSERT_NE(doc.at(1, c.undoneAt), nullptr);
        EXPECT_EQ(doc.at(1, c.undoneAt)->comment, "line 9");
        EXPECT_EQ(doc.at(1, c.undoneAt)->letters.group, 'B');
        EXPECT_EQ(doc.at(1, c.undoneAt)->line, c.undoneAt);
        EXPECT_EQ(lines().size(), before.size() + (c.clear ? 1 : 0)) << "no other line is touched";
    }
}

// An undo copy of a timetable that was emptied (another one opened, a new one, an import)
// writes nothing into the timetable there now.
TEST_F(LineOperationsTest, AnUndoCopyDiesWithItsTimetable)
{
    struct Case {
        const char *name;
        bool cut;         // else the group of line 9 is changed
        bool currentOnly; // the toolbar's "new" of the shown sequence
    };
    for (const Case &c : {Case{"changed, whole timetable", false, false}, Case{"cut, whole timetable", true, false},
                          Case{"changed, shown sequence", false, true}, Case{"cut, shown sequence", true, true}}) {
        SCOPED_TRACE(c.name);
        doc.ClearTimetable(false);
        for (int l = 1; l <= 12; ++l)
            put(l, 'B');
        at(9);
        if (c.cut)
            callback.CutLine();
        else
            grid.gridChar('W');
        // The other timetable has the same lines, numbered alike.
        doc.ClearTimetable(c.currentOnly);
        for (int l = 1; l <= 12; ++l)
            put(l, 'S');
        at(11);
        const auto before = lines();
        callback.UndoLastChange();
        EXPECT_EQ(lines(), before);
        EXPECT_EQ(doc.at(1, 9)->letters.group, 'S');
        EXPECT_FALSE(callback.hasUndoCopy());
    }
}

} // namespace
} // namespace schededit
