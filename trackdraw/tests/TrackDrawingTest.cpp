/*
 * Checks how track is drawn with mouse and keys before it becomes a section, using a host that
 * writes every request into a log string. A left click ends the open segment and starts the next
 * one there, so the segments form a chain until a right click drops the open one. Points are taken
 * on a 5 px grid, and an end counts only if it lies straight or at 45 degrees. Keys then change
 * the pending chain, shift it or attach it to existing track.
 */
#include "trackdraw/TrackDrawing.h"

#include <gtest/gtest.h>

#include <string>

namespace track_drawing_test {

using namespace trackdraw;

namespace {

// Notes what the drawing asks for.
class FakeHost : public TrackDrawingHost {
public:
    void showStatusText(int text) override { log += "status " + std::to_string(text) + ";"; }
    void showMessage(int title, int text) override { log += "message " + std::to_string(text) + ";"; }
    int openBlockDialog() override
    {
        log += "dialog;";
        return dialogResult;
    }
    void stepPalette() override { log += "palette;"; }
    void movePointer(int dx, int dy) override { log += "pointer " + std::to_string(dx) + "," + std::to_string(dy) + ";"; }

    std::string log;
    int dialogResult = 0;
};

// A fixed segment prints as start-end and an unfinished one as open with its start only. Each is
// followed by a space, which the expected strings have to include.
std::string segments(const TrackDrawing &d)
{
    std::string out;
    for (const PendingSegment &s : d.pending())
        out += (s.ended ? "" : "open ") + std::to_string(s.x1) + "," + std::to_string(s.y1) +
               (s.ended ? "-" + std::to_string(s.x2) + "," + std::to_string(s.y2) : std::string()) + " ";
    return out;
}

struct SnapCase {
    int dx, dy, code;
};

class SnapRule : public ::testing::TestWithParam<SnapCase> {};

} // namespace

TEST_P(SnapRule, GivesTheDirectionOfTheSegment)
{
    EXPECT_EQ(SnapToSegmentEnd(100, 100, 100 + GetParam().dx, 100 + GetParam().dy), GetParam().code);
}

// Code 1 is horizontal and 2 vertical. On a diagonal, 3 means that both offsets have the same sign
// and 4 that they differ. (15, 10) fits none of these and gives 0.
INSTANTIATE_TEST_SUITE_P(Table, SnapRule,
                         ::testing::Values(SnapCase{15, 0, 1}, SnapCase{0, -20, 2}, SnapCase{15, -15, 4},
                                           SnapCase{15, 15, 3}, SnapCase{-15, -15, 3}, SnapCase{-15, 15, 4},
                                           SnapCase{15, 10, 0}));

TEST(TrackDrawing, ClicksFixSegmentsOnTheGridAndARefusedEndDoesNothing)
{
    FakeHost host;
    TrackDrawing d(host);
    EXPECT_TRUE(d.leftClick(10, 10));
    EXPECT_TRUE(d.drawing());
    EXPECT_EQ(segments(d), "open 10,10 ");
    EXPECT_TRUE(d.leftClick(37, 10)); // taken as (35, 10)
    EXPECT_EQ(segments(d), "10,10-35,10 open 35,10 ");
    EXPECT_FALSE(d.leftClick(52, 23)); // (50, 20) is neither straight nor at 45 degrees
    EXPECT_EQ(segments(d), "10,10-35,10 open 35,10 ");
    EXPECT_EQ(host.log, "status 122;status 193;");
    // A point above the sheet is refused too.
    EXPECT_FALSE(d.leftClick(40, -1));
}

TEST(TrackDrawing, ARightClickRemovesOnlyTheOpenSegment)
{
    FakeHost host;
    TrackDrawing d(host);
    d.leftClick(10, 10);
    d.leftClick(35, 10);
    d.mouseMoved(50, 12);
    EXPECT_TRUE(d.rubberBandShown());
    d.rightClick(false, false);
    EXPECT_FALSE(d.drawing());
    EXPECT_FALSE(d.rubberBandShown());
    EXPECT_EQ(segments(d), "10,10-35,10 ");

    // With nothing pending a right click steps the palette.
    FakeHost other;
    TrackDrawing empty(other);
    empty.rightClick(false, false);
    EXPECT_EQ(other.log, "palette;");
}

TEST(TrackDrawing, CtrlRightClickOpensTheSectionDialogAndACancelGoesOnDrawing)
{
    FakeHost host;
    TrackDrawing d(host);
    d.leftClick(10, 10);
    d.leftClick(35, 10);
    d.leftClick(35, 40);
    // Clears what the clicks logged, so that the comparison sees only the requests of the right
    // click.
    host.log.clear();
    d.rightClick(true, false);
    EXPECT_EQ(host.log, "status 112;status 174;dialog;status 193;");
    EXPECT_TRUE(d.drawing());
    // After the cancel the open segment starts again at the last fixed end, and the fixed ones are
    // unchanged.
    EXPECT_EQ(segments(d), "10,10-35,10 35,10-35,40 open 35,40 ");

    host.dialogResult = 7; // a section was made of them
    d.rightClick(true, false);
    EXPECT_FALSE(d.drawing());
}

TEST(TrackDrawing, BAlternatesTheRestartPoint)
{
    FakeHost host;
    TrackDrawing d(host);
    d.leftClick(10, 10);
    d.leftClick(35, 10);
    d.leftClick(35, 40);
    ASSERT_TRUE(d.key(TrackDrawing::KeyB));
    EXPECT_EQ(d.drawStart(), (SheetPoint{10, 10})); // the chain's first start
    ASSERT_TRUE(d.key(TrackDrawing::KeyB));
    EXPECT_EQ(d.drawStart(), (SheetPoint{35, 40})); // its last end
    ASSERT_TRUE(d.key(TrackDrawing::KeyB));
    EXPECT_EQ(d.drawStart(), (SheetPoint{10, 10}));
    // B moves only the start of the open segment; the fixed segments stay as they are.
    EXPECT_EQ(segments(d), "10,10-35,10 35,10-35,40 open 10,10 ");

    // Idle with pending track, B goes on from the last end.
    d.rightClick(false, false);
    ASSERT_TRUE(d.key(TrackDrawing::KeyB));
    EXPECT_TRUE(d.drawing());
    EXPECT_EQ(d.drawStart(), (SheetPoint{35, 40}));
}

TEST(TrackDrawing, BackspaceAndDeleteRemoveTheLastAndTheFirstSegment)
{
    FakeHost host;
    TrackDrawing d(host);
    d.leftClick(10, 10);
    d.leftClick(35, 10);
    d.leftClick(35, 40);
    host.log.clear();
    // The key counts as handled although it removes nothing, because the user gets a message.
    EXPECT_TRUE(d.key(TrackDrawing::KeyBackspace)); // refused while drawing
    EXPECT_EQ(host.log, "message 172;");
    d.rightClick(false, false);
    // Takes the first segment, while Backspace takes the last, so the rest of the chain stays
    // connected.
    EXPECT_TRUE(d.key(TrackDrawing::KeyDelete));
    EXPECT_EQ(segments(d), "35,10-35,40 ");
    host.log.clear();
    EXPECT_TRUE(d.key(TrackDrawing::KeyBackspace));
    EXPECT_EQ(segments(d), "");
    EXPECT_EQ(host.log, "status 112;");
    // With nothing pending the key is not handled.
    EXPECT_FALSE(d.key(TrackDrawing::KeyBackspace));
}

namespace {
struct ArrowCase {
    TrackDrawing::Key key;
    int x, y;      // the segment's start (its end lies 20 px to the right)
    bool moved;
};
class ArrowLimits : public ::testing::TestWithParam<ArrowCase> {};
} // namespace

TEST_P(ArrowLimits, KeepPendingTrackAwayFromTheEdges)
{
    FakeHost host;
    TrackDrawing d(host);
    d.setSheetCells(100, 100); // limits: 6 at the left and top, 395 at the right and bottom
    const ArrowCase c = GetParam();
    d.leftClick(c.x, c.y);
    d.leftClick(c.x + 20, c.y);
    // Drops the open segment, so that the arrow key meets finished pending track and not a drawing
    // in progress.
    d.rightClick(false, false);
    const std::string before = segments(d);
    // The return value has to agree with what happened: false when the limit stops the move.
    EXPECT_EQ(d.key(c.key), c.moved);
    EXPECT_EQ(segments(d) != before, c.moved);
}

// To the right the far end decides: a start at 370 ends at 390 and may move, while 375 ends at
// 395, on the limit, and stays. At the left and top a position of 10 moves and 5 does not.
INSTANTIATE_TEST_SUITE_P(Table, ArrowLimits,
                         ::testing::Values(ArrowCase{TrackDrawing::KeyUp, 50, 10, true},
                                           ArrowCase{TrackDrawing::KeyUp, 50, 5, false},
                                           ArrowCase{TrackDrawing::KeyLeft, 10, 50, true},
                                           ArrowCase{TrackDrawing::KeyLeft, 5, 50, false},
                                           ArrowCase{TrackDrawing::KeyRight, 370, 50, true},
                                           ArrowCase{TrackDrawing::KeyRight, 375, 50, false},
                                           ArrowCase{TrackDrawing::KeyDown, 50, 390, true},
                                           ArrowCase{TrackDrawing::KeyDown, 50, 395, false}));

TEST(TrackDrawing, ShiftBAttachesToTheFirstMatchingTrackEnd)
{
    FakeHost host;
    TrackDrawing d(host);
    d.mouseMoved(101, 52); // cell (20, 10)
    std::vector<std::pair<int, int>> asked;
    // Plays the search for existing track and notes each cell asked for, so that the order can be
    // checked afterwards.
    auto segmentsAt = [&](int cx, int cy) {
        asked.emplace_back(cx, cy);
        std::vector<PendingSegment> found;
        if (cx == 20 && cy == 11)
            found.push_back({true, 60, 55, 100, 55}); // its end is cell (20, 11)
        // This one also lies next to the pointer's cell, but in a later column. The search stops
        // at (20, 11) and never asks for it.
        if (cx == 21 && cy == 9)
            found.push_back({true, 105, 45, 130, 45});
        return found;
    };
    ASSERT_TRUE(d.key(TrackDrawing::KeyShiftB, segmentsAt));
    // Of the two ends found, the start is the one inside the cell asked for: (100, 55) lies in
    // cell (20, 11), and (60, 55) does not.
    EXPECT_EQ(d.drawStart(), (SheetPoint{100, 55}));
    // Cells are searched with x outermost: (19, 9..11), then (20, 9..11).
    const std::vector<std::pair<int, int>> order = {{19, 9}, {19, 10}, {19, 11}, {20, 9}, {20, 10}, {20, 11}};
    EXPECT_EQ(asked, order);
    EXPECT_EQ(host.log, "pointer -5,-5;");
}

} // namespace track_drawing_test
