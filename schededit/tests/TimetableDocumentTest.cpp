/*
 * Checks the two structures a timetable document keeps in step: the list of stored actions and the
 * index that finds them by sequence and line. Clearing has to empty both, and indexing has to
 * refuse places outside the table.
 */
#include "schededit/TimetableDocument.h"

#include <gtest/gtest.h>

using namespace schededit;

namespace {
// The place in the index and the sequence number inside the action are set separately, so a test
// can make them disagree.
TimetableAction &put(TimetableDocument &doc, int seq, int line, int16_t ownSequence)
{
    TimetableAction a;
    a.sequence = ownSequence;
    a.line = int16_t(line);
    TimetableAction &stored = doc.append(a);
    doc.index(seq, line, stored);
    return stored;
}
} // namespace

TEST(TimetableDocument, ClearingTheCurrentSequenceKeepsTheOther)
{
    TimetableDocument doc;
    put(doc, 1, 0, 1);
    put(doc, 1, 5, 1);
    put(doc, 2, 0, 0); // a header made from the loco field keeps sequence 0
    put(doc, 2, 7, 2);
    doc.currentSequence = 2;
    doc.ClearTimetable(true);
    EXPECT_EQ(doc.at(2, 0), nullptr);
    EXPECT_EQ(doc.at(2, 7), nullptr);
    EXPECT_NE(doc.at(1, 0), nullptr);
    EXPECT_NE(doc.at(1, 5), nullptr);
    // The cleared sequence has left the list as well as the index. Its header carries sequence 0,
    // so clearing has to go by the index and not by the action's own number.
    EXPECT_EQ(doc.actions().size(), 2u);

    doc.ClearTimetable(false);
    EXPECT_EQ(doc.indexedCount(), 0u);
    EXPECT_TRUE(doc.actions().empty());
}

TEST(TimetableDocument, IndexOutsideTheTableHoldsNothing)
{
    TimetableDocument doc;
    TimetableAction &a = doc.append({});
    EXPECT_FALSE(doc.index(3, 1, a));
    EXPECT_FALSE(doc.index(1, 2000, a));
    EXPECT_FALSE(doc.index(-1, 0, a));
    EXPECT_EQ(doc.at(3, 1), nullptr);
    EXPECT_EQ(doc.at(1, -1), nullptr);
    EXPECT_TRUE(doc.index(1, 1999, a));
    EXPECT_EQ(doc.at(1, 1999), &a);
}
