// The places of an element: its parts found by first position and count, in both bases.
#include "diagram/ElementParts.h"

#include <gtest/gtest.h>

using namespace diagram;

// The base only shifts the start: first 3 with count 5 begins at index 2 in base one and yields 12
// and 13, but at index 3 in base zero and yields 13 alone. A start before the list or past its
// end, and a count of zero or less, give an empty range, not an error.
TEST(ElementParts, RangeInBothBasesIsCutAtTheListsEnd)
{
    const std::vector<int> list{10, 11, 12, 13};
    struct Case {
        int64_t first, count;
        PartBase base;
        std::vector<int> parts;
    };
    const std::vector<Case> cases{
        {1, 2, PartBase::One, {10, 11}},
        {0, 2, PartBase::Zero, {10, 11}},
        {0, 2, PartBase::One, {}},          // 1-based 0: no parts
        {-1, 3, PartBase::Zero, {}},
        {3, 5, PartBase::One, {12, 13}},    // cut at the end
        {3, 5, PartBase::Zero, {13}},
        {4, 1, PartBase::One, {13}},
        {5, 1, PartBase::One, {}},          // starts past the end
        {4, 1, PartBase::Zero, {}},
        {1, 0, PartBase::One, {}},
        {1, -2, PartBase::One, {}},
    };
    for (const Case &c : cases) {
        const auto parts = partRange(list, c.first, c.count, c.base);
        EXPECT_EQ(std::vector<int>(parts.begin(), parts.end()), c.parts)
            << "first " << c.first << " count " << c.count << (c.base == PartBase::One ? " 1-based" : " 0-based");
    }
}

// Turnouts count their parts from 1 and buttons from 0, so firstPart 1 and firstPart 0 both lead
// to index 0 of their own list. The x values 7 and 8 tell which list was read.
TEST(ElementParts, EachElementUsesItsOwnBase)
{
    Layout layout;
    layout.turnoutParts.resize(3);
    layout.turnoutParts[0].x = 7;
    layout.buttonParts.resize(3);
    layout.buttonParts[0].x = 8;
    Turnout t;
    t.firstPart = 1;
    t.partCount = 1;
    PushButton b;
    b.firstPart = 0;
    b.partCount = 1;
    ASSERT_EQ(partsOf(layout, t).size(), 1u);
    EXPECT_EQ(partsOf(layout, t)[0].x, 7);
    ASSERT_EQ(partsOf(layout, b).size(), 1u);
    EXPECT_EQ(partsOf(layout, b)[0].x, 8);
    t.firstPart = 0;   // a turnout without places
    EXPECT_TRUE(partsOf(layout, t).empty());
}
