// Block labels and direction arrows, probed pixel by pixel on a small surface.
#include "kvtest/HeldFields.h"
#include "DrawingFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace diagram::ui::test {
namespace {

constexpr int kBlock = 7;
constexpr int X = 120, Y = 120;   // the label or arrow place

struct LabelBlock {
    std::string shortName;
    int state = 0;
    std::string requestLoco;
};

// Block 7 with its track far from the place, and one label place of the given kind.
QImage drawLabel(const LabelBlock &lb, int kind)
{
    Drawing d(300, 300);
    addBlock(*d.layout, kBlock, 5, 290, 15, 290);
    Block &b = d.layout->blocks[kBlock];
    b.shortName = lb.shortName;
    kvtest::held(b.state) = int8_t(lb.state);
    kvtest::held(b.requestLoco) = lb.requestLoco;
    b.firstCell = 0;
    b.cellCount = 1;
    d.layout->cells.push_back({int8_t(kind), int16_t(kBlock), int16_t(X), int16_t(Y)});
    d.drawing.DrawBlock(kBlock, d.colour(BlockFrei), 0);
    return d.image();
}

// The rightmost column that holds text: neither background nor the label's own colour.
int rightmostInk(const QImage &image)
{
    Drawing d;
    const int32_t background = d.colour(Hintergrund), box = d.colour(Bezeichner);
    int right = -1;
    for (int y = Y - 40; y < Y + 10; ++y)
        for (int x = X - 20; x < X + 80; ++x)
            if (const int32_t c = pixel(image, x, y); c != background && c != box)
                right = std::max(right, x);
    return right;
}

TEST(BlockLabel, TheLabelIsTheShortNameOrTheBlockNumberUnpadded)
{
    EXPECT_EQ(drawLabel({}, 1), drawLabel({"7"}, 1));
    EXPECT_NE(drawLabel({}, 1), drawLabel({"007"}, 1));
}

TEST(BlockLabel, CharactersAfterAWStandThreePixelsFurtherRight)
{
    const int plain = rightmostInk(drawLabel({"X12"}, 1));
    const int shifted = rightmostInk(drawLabel({"W12"}, 1));
    ASSERT_GT(plain, 0);
    EXPECT_EQ(shifted - plain, 3);
}

// Slanted places cut the loco name to 6 characters; the level place with a loco box to
// what fits 42 pixels (here 5 pixels a character: 8 characters).
TEST(BlockLabel, LocoTextIsCutToItsPlace)
{
    struct Case {
        int kind;
        const char *cut;
        const char *shorter;
    } cases[] = {{13, "ABCDEF", "ABCDE"}, {14, "ABCDEF", "ABCDE"}, {12, "ABCDEF", "ABCDE"}, {11, "ABCDEFGH", "ABCDEFG"}};
    for (const Case &c : cases) {
        const QImage full = drawLabel({"", 1, "ABCDEFGHIJ"}, c.kind);
        EXPECT_EQ(full, drawLabel({"", 1, c.cut}, c.kind)) << "kind " << c.kind;
        EXPECT_NE(full, drawLabel({"", 1, c.shorter}, c.kind)) << "kind " << c.kind;
    }
}

TEST(BlockLabel, AFreeBlockShowsNoLocoText)
{
    EXPECT_EQ(drawLabel({"", 0, "Lok"}, 11), drawLabel({"", 0, ""}, 11));
    EXPECT_NE(drawLabel({"", 1, "Lok"}, 11), drawLabel({"", 1, ""}, 11));
}

// ---- direction arrows ----

constexpr int32_t Green = 0x00FF00, Yellow = 0x00FFFF, Cyan = 0xFFFF00, Violet = 0xFF0099;

struct ArrowRig {
    Drawing d{300, 300};
    ArrowRig(int kind, int x, int y, bool known = true, bool locoDirection = false, bool directionBit = false)
    {
        addBlock(*d.layout, kBlock, 5, 290, 15, 290);
        Block &b = d.layout->blocks[kBlock];
        b.detectedLoco = "Lok";
        b.showLocoMarker = 1;
        b.detectedDirection = 1;
        b.firstLabel = 0;
        b.labelCount = 1;
        d.layout->labels.push_back({int8_t(kind), int16_t(x), int16_t(y), 1, int16_t(kBlock)});
        d.bus.set(0, 5, directionBit ? 0x20 : 0);
        d.drawing.setLocoLookup([known, locoDirection](const std::string &name) -> std::optional<LocoInfo> {
            if (!known || name != "Lok")
                return std::nullopt;
            return LocoInfo{5, locoDirection};
        });
        d.drawing.DrawBlock(kBlock, d.colour(BlockFrei), 0);
    }
    int32_t at(int x, int y) { return pixel(d.image(), x, y); }
};

TEST(DirectionArrows, NothingAtPixelZero)
{
    Drawing plain(300, 300);
    addBlock(*plain.layout, kBlock, 5, 290, 15, 290);
    plain.drawing.DrawBlock(kBlock, plain.colour(BlockFrei), 0);
    EXPECT_EQ(ArrowRig(1, 0, 50).d.image(), plain.image());
    EXPECT_EQ(ArrowRig(1, 50, 0).d.image(), plain.image());
    EXPECT_NE(ArrowRig(1, 50, 50).d.image(), plain.image());
}

// A pair: the first triangle (right, at x - 3, y - 9) and the second (left, at x - 13, y - 9).
// The place's orientation and the detected direction are set, so the loco's direction
// flag chooses the lit arrow: clear lights 1, set lights 2.
TEST(DirectionArrows, PairColoursFollowTheLitArrowAndTheDirectionBit)
{
    struct Case {
        bool known, locoDirection, directionBit;
        int32_t first, second;
    } cases[] = {
        {false, false, false, White, White}, {true, false, false, White, Green}, {true, false, true, Yellow, Green},
        {true, true, false, Green, White},   {true, true, true, Green, Yellow},
    };
    for (const Case &c : cases) {
        ArrowRig rig(1, X, Y, c.known, c.locoDirection, c.directionBit);
        EXPECT_EQ(rig.at(X - 3 + 2, Y - 9 + 4), c.first) << c.known << c.locoDirection << c.directionBit;
        EXPECT_EQ(rig.at(X - 13 + 5, Y - 9 + 4), c.second) << c.known << c.locoDirection << c.directionBit;
    }
}

TEST(DirectionArrows, SinglesShowOppositeColours)
{
    struct Case {
        int kind;
        bool locoDirection, directionBit;
        int probeX, probeY;
        int32_t colour;
    } cases[] = {
        {2, false, false, X - 13 + 5, Y - 9 + 4, Green}, {2, false, true, X - 13 + 5, Y - 9 + 4, Cyan},
        {2, true, false, X - 13 + 5, Y - 9 + 4, Violet}, {2, true, true, X - 13 + 5, Y - 9 + 4, Yellow},
        {3, false, false, X - 4 + 2, Y - 9 + 4, Violet}, {3, false, true, X - 4 + 2, Y - 9 + 4, Yellow},
        {3, true, false, X - 4 + 2, Y - 9 + 4, Green},   {3, true, true, X - 4 + 2, Y - 9 + 4, Cyan},
        {6, false, false, X - 9 + 4, Y + 2, Green},      {5, false, false, X - 9 + 4, Y - 10 + 6, Violet},
    };
    for (const Case &c : cases) {
        ArrowRig rig(c.kind, X, Y, true, c.locoDirection, c.directionBit);
        EXPECT_EQ(rig.at(c.probeX, c.probeY), c.colour) << "kind " << c.kind << " " << c.locoDirection << c.directionBit;
    }
}

} // namespace
} // namespace diagram::ui::test
