#include "diagram/LayoutFiles.h"

#include "common/Log.h"

#include <gtest/gtest.h>

using namespace diagram;

namespace {

// File bytes from lines written as the editor writes them (CR LF after every line).
std::string file(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const auto &l : lines)
        out += l + "\r\n";
    return out;
}

struct Loaded {
    Layout layout;
    common::CollectingLog log;
    ReadResult result;
};

std::unique_ptr<Loaded> load(const std::string &bytes)
{
    auto l = std::make_unique<Loaded>();
    l->result = parseTrackDiagram(bytes, "Test.bws", l->layout, l->log);
    return l;
}

} // namespace

TEST(TrackDiagramReader, ReadsABlockWithItsSubLines)
{
    auto l = load(file({"KVA-GB-V3", "1234, 7, 1, 12, 3, 0, 0,Gleis 3,0,1,", " 1, 40, 20;", "",
                        " 40, 20: 48, 20; 48, 20: 48, 26;"}));
    ASSERT_TRUE(l->result.ok());
    const Block &b = l->layout.blocks[7];
    EXPECT_EQ(b.busLine, 1);
    EXPECT_EQ(b.address, 12);
    EXPECT_EQ(b.bit, 3);
    EXPECT_EQ(b.description, "Gleis 3");
    EXPECT_EQ(b.showLocoMarker, 1);
    ASSERT_EQ(b.cellCount, 1);
    EXPECT_EQ(l->layout.cells[b.firstCell].x, 200);
    EXPECT_EQ(l->layout.cells[b.firstCell].y, 100);
    EXPECT_EQ(b.labelCount, 0);
    ASSERT_EQ(b.segmentCount, 2);
    const BlockSegment &s = l->layout.segments[b.firstSegment + 1];
    EXPECT_EQ(s.x1, 240);
    EXPECT_EQ(s.y2, 130);
    ASSERT_EQ(l->layout.addressSources.size(), 1u);
    EXPECT_EQ(l->layout.addressSources[0].bit, 2);
    EXPECT_EQ(l->layout.diagramLoaded, 1);
}

TEST(TrackDiagramReader, WrongFirstLineLoadsNothing)
{
    for (const std::string first : {"KVA-GB-V3 ", "KVA-GB-V2", "", "\xEF\xBB\xBFKVA-GB-V3"}) {
        auto l = load(file({first, "1234, 7, 1, 12, 3, 0, 0,Gleis 3,0,1,", "", "", " 1, 1: 2, 1;"}));
        EXPECT_EQ(l->result.status, ReadStatus::NotLayoutFile) << first;
        EXPECT_NE(l->result.message.find("Test.bws"), std::string::npos);
        EXPECT_EQ(l->layout.blocks[7].segmentCount, 0);
        EXPECT_EQ(l->layout.diagramLoaded, 0);
    }
}

TEST(TrackDiagramReader, OutOfRangeRecordIsSkippedWithItsSubLinesAndLogged)
{
    auto l = load(file({"KVA-GB-V3", "1234, 801, 1, 12, 3, 0, 0,Zu weit,0,0,", " 1, 2, 3;", "", " 1, 1: 2, 1;",
                        "1234, 5, 9, 12, 3, 0, 0,Bus 9,0,0,", "", "", " 1, 1: 2, 1;",
                        "1234, 6, 1, 12, 3, 0, 0,Gut,0,0,", "", "", " 1, 1: 2, 1;"}));
    ASSERT_TRUE(l->result.ok());
    EXPECT_EQ(l->result.skippedLines, 2);
    EXPECT_TRUE(l->log.contains("Test.bws line 2: block 801"));
    EXPECT_TRUE(l->log.contains("Test.bws line 6: bus line 9"));
    EXPECT_EQ(l->layout.blocks[5].segmentCount, 0);
    EXPECT_EQ(l->layout.blocks[6].description, "Gut");
    EXPECT_EQ(l->layout.segments.size(), 1u);
    EXPECT_EQ(l->layout.addressSources.size(), 1u);
}
