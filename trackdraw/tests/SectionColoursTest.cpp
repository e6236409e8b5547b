#include "kvtest/HeldFields.h"
#include "trackdraw/SectionColours.h"

#include <gtest/gtest.h>

using namespace trackdraw;

TEST(SectionColours, FollowTheDetectorAndRememberAnOccupation)
{
    struct Case {
        int address, state;
        bool occupied;
        std::vector<int> colours;
        int stateAfter;
    };
    const Case cases[] = {
        {0, 0, true, {7}, 0},        // no address: BlockOAdr, whatever the detector says
        {5, 0, true, {1, 3}, 2},     // occupied: free, then occupied on top
        {5, 2, true, {1, 3}, 3},
        {5, 3, true, {1, 3}, 3},
        {5, 2, false, {1, 2}, 2},    // seen occupied before: free, then requested on top
        {5, 3, false, {1, 2}, 3},
        {5, 0, false, {1}, 0},
    };
    for (const Case &c : cases) {
        diagram::Block b;
        b.address = int8_t(c.address);
        kvtest::held(b.state) = int8_t(c.state);
        // Drawing only reads the section; the memory advances in its own step before.
        EXPECT_EQ(sectionColours(b, c.occupied), c.colours) << c.address << "/" << c.state << "/" << c.occupied;
        EXPECT_EQ(b.state, c.state);
        advanceSectionMemory(b, c.occupied);
        EXPECT_EQ(b.state, c.stateAfter) << c.address << "/" << c.state << "/" << c.occupied;
        EXPECT_EQ(sectionColours(b, c.occupied), c.colours);
    }
}

TEST(SectionColours, TheSnapshotKeepsItsOwnCopy)
{
    BusSnapshot image;
    image.set(1, 20, 0x84);
    image.set(99, 20, 1); // outside: ignored
    SnapshotBusValues values;
    struct Reader : BusImageReader {
        BusSnapshot image;
        BusSnapshot snapshot() const override { return image; }
    } reader;
    reader.image = image;
    values.take(reader);
    reader.image.set(1, 20, 0);
    EXPECT_EQ(values.busValue(1, 20), 0x84) << "the drawing reads the copy, not the live image";
    EXPECT_TRUE(diagram::testBit(values.busValue(1, 20), 7));
    EXPECT_EQ(values.busValue(99, 20), 0);
    EXPECT_EQ(values.busValue(1, 128), 0);
}
