/*
 * Checks the whole path between files on disk and the model: openLayout reads a diagram and, where
 * present, its companion .drm and .FS files, and the encode and write functions turn the model
 * back into bytes. The tests cover byte-exact round trips, the links and address sources built
 * while reading, how companions are found and replaced, and what happens to an already loaded
 * layout when the next open fails or finds less. Several tests therefore open twice into the same
 * Layout, and the order of those two calls is what they are about.
 */
#include "DemoLayout.h"
#include "TestFiles.h"
#include "diagram/LayoutFiles.h"

#include "common/Log.h"

#include <gtest/gtest.h>

#include <memory>

using namespace diagram;
using namespace diagram::test;

namespace {

// The name is both the stem shared by the three files and the test's own name, so it may hold only
// letters, digits and underscores.
struct RoundTripCase {
    const char *name;
    std::string folder;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

} // namespace

// Everything our writers produce reads back to a model that writes the same bytes.
TEST_P(RoundTrip, ReadThenWriteGivesTheSameBytes)
{
    const std::string base = GetParam().folder + "/" + GetParam().name;
    auto layout = std::make_unique<Layout>();
    common::CollectingLog log;
    ReadResult r = openLayout(base + ".bws", *layout, log);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.skippedLines, 0);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(encodeTrackDiagram(*layout), bytesOf(base + ".bws"));
    EXPECT_EQ(encodeDrmFile(*layout), bytesOf(base + ".drm"));
    EXPECT_EQ(encodeRouteFile(*layout, RouteTimeUnit::Milliseconds), bytesOf(base + ".FS"));
}

INSTANTIATE_TEST_SUITE_P(Files, RoundTrip,
                         ::testing::Values(RoundTripCase{"Demo", KV_DEMO_DIR},
                                           RoundTripCase{"AllRecords", KV_TEST_DATA_DIR}),
                         [](const auto &info) { return std::string(info.param.name); });

// The demo files are a stored copy of demoLayout(). A change to that function, or to one of the
// encoders, needs the three files written again.
TEST(DemoLayout, CommittedFilesAreWhatTheGeneratorWrites)
{
    const Layout demo = demoLayout();
    const std::string base = std::string(KV_DEMO_DIR) + "/Demo";
    EXPECT_EQ(encodeTrackDiagram(demo), bytesOf(base + ".bws"));
    EXPECT_EQ(encodeDrmFile(demo), bytesOf(base + ".drm"));
    EXPECT_EQ(encodeRouteFile(demo, RouteTimeUnit::Milliseconds), bytesOf(base + ".FS"));
}

TEST(DemoLayout, FitsOneScreenPageOnTheGrid)
{
    const Layout demo = demoLayout();
    // Both coordinates must be multiples of 5 inside 0..1000 by 0..700: (380, 310) passes, while
    // (383, 310) fails because 383 % 5 is 3.
    auto onPage = [](int x, int y) { return x >= 0 && x <= 1000 && y >= 0 && y <= 700 && x % 5 == 0 && y % 5 == 0; };
    for (const BlockSegment &s : demo.segments) {
        EXPECT_TRUE(onPage(s.x1, s.y1));
        EXPECT_TRUE(onPage(s.x2, s.y2));
    }
    for (const ButtonPart &p : demo.buttonParts)
        EXPECT_TRUE(onPage(p.x, p.y));
    for (const SignalPart &p : demo.signalParts)
        EXPECT_TRUE(onPage(p.x, p.y));
}

TEST(OpenLayout, ReadsTheFixtureWithItsLinks)
{
    auto l = std::make_unique<Layout>();
    common::CollectingLog log;
    ASSERT_TRUE(openLayout(dataFile("AllRecords.bws"), *l, log).ok());
    // Turnout parts on one block are chained: first part 1-based, next links 0-based.
    EXPECT_EQ(l->blocks[1].firstTurnoutPart, 1);
    // Followed from block 1: firstTurnoutPart 1 is index 0, its link 1 is index 1, the next link 2
    // is index 2, and 0 there ends the chain. Since 0 means the end, index 0 can be reached only
    // from the block.
    EXPECT_EQ(l->turnoutParts[0].nextOnBlock, 1);
    EXPECT_EQ(l->turnoutParts[1].nextOnBlock, 2);
    EXPECT_EQ(l->turnoutParts[2].nextOnBlock, 0);
    EXPECT_EQ(l->turnoutParts[0].x, 51);
    EXPECT_EQ(l->turnoutParts[0].labelX, 49);
    EXPECT_EQ(l->turnoutParts[0].labelY, 61);
    // A two-bit signal with the option flag set.
    const Signal &s1 = l->signals[1];
    EXPECT_EQ(s1.bit, 3);
    // The option flag is kept apart from the bit number, so bit stays a plain 3 and can be used
    // for the address sources directly.
    EXPECT_EQ(s1.inverted, 0x80);
    EXPECT_EQ(s1.turnout, 2);
    // The record names turnout 2 in the signal; the reader also sets the link in the other
    // direction.
    EXPECT_EQ(l->turnouts[2].signal, 1);
    // Coupled signals name each other; their eighth field is kept, never a turnout link.
    EXPECT_EQ(l->signals[4].partnerSignal2, 5);
    EXPECT_EQ(l->signals[5].partnerSignal2, 4);
    EXPECT_EQ(l->signals[4].partnerSignal, 3);
    EXPECT_EQ(l->signals[5].turnout, 0);
    EXPECT_EQ(l->signals[5].turnoutField, 7);
    EXPECT_EQ(l->turnouts[7].signal, 0);
    // Texts come through code page 1252.
    EXPECT_EQ(l->blocks[1].description, "Bahnhof Süd €");
    EXPECT_EQ(l->blocks[1].shortName, "Süd");
    EXPECT_EQ(l->turnouts[1].name, "Wä 1");
    // Turntable 2 makes its five position buttons around its centre.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(l->buttons[turntableButton(2, k)].turntableNumber, 2);
    // A button's firstPart is already an index, so nothing is subtracted here, unlike for the
    // display parts below.
    const ButtonPart &first = l->buttonParts[l->buttons[517].firstPart];
    EXPECT_EQ(first.x, 380);
    EXPECT_EQ(first.y, 310);
    // Text display parts: offsets removed, first part a direct reference.
    const TextDisplay &d = l->displays[3];
    ASSERT_EQ(d.partCount, 2);
    // A display's firstPart counts from 1, hence the minus 1; without it the check would look at
    // the second part.
    EXPECT_EQ(l->displayParts[d.firstPart - 1].x, 100);
    EXPECT_EQ(l->displayParts[d.firstPart - 1].textY, 40);
    EXPECT_EQ(d.timer, 7);
    // A crossing with a block is enabled.
    EXPECT_EQ(l->crossings[7].enabled, 1);
    EXPECT_EQ(l->crossingsPresent, 1);
    EXPECT_EQ(l->crossingParts[1].orientation, 3);
    EXPECT_EQ(l->crossingParts[1].length, 40);
    EXPECT_EQ(l->crossingParts[1].spacing, 20);
    // Detector flags from the companion file, address index sources from the records.
    EXPECT_EQ(l->drmFlags[2][64][0], 1);
    EXPECT_EQ(l->drmFlags[8][128][0], 1);
    EXPECT_EQ(l->drmFlags2[0][5], 1);
}

TEST(OpenLayout, AddressSourcesOfEveryKind)
{
    auto l = std::make_unique<Layout>();
    ASSERT_TRUE(openLayout(dataFile("AllRecords.bws"), *l, common::NullLog::instance()).ok());
    // Counting next to the exact lookup in has() catches surplus sources, which a search for
    // expected ones would miss.
    auto count = [&](int kind, int number) {
        int n = 0;
        for (const AddressSource &s : l->addressSources)
            n += (s.kind == kind && s.number == number) ? 1 : 0;
        return n;
    };
    auto has = [&](int kind, int number, int line, int address, int bit) {
        for (const AddressSource &s : l->addressSources)
            if (s.kind == kind && s.number == number && s.line == line && s.address == address && s.bit == bit)
                return true;
        return false;
    };
    EXPECT_TRUE(has(AddrBlock, 1, 2, 5, 7));
    EXPECT_EQ(count(AddrBlock, 2), 0);
    EXPECT_TRUE(has(AddrTurnout, 1, 2, 6, 7));
    EXPECT_TRUE(has(AddrTurnoutFeedback, 1, 2, 7, 7));
    EXPECT_EQ(count(AddrTurnoutFeedback, 3), 0);
    // Signal 1 has bit 3 and two bits, so it takes source bits 2 and 3: source bits count from 0,
    // signal bits from 1.
    EXPECT_TRUE(has(AddrSignal, 1, 1, 9, 2));
    EXPECT_TRUE(has(AddrSignal, 1, 1, 9, 3));
    EXPECT_EQ(count(AddrSignal, 5), 2); // type 6 at bit 7: bit numbers 6 and 7
    // Six sources in total and six different bits found below mean that exactly these bits are
    // bound, with no duplicates.
    EXPECT_EQ(count(AddrMultiButton, 7), 6);
    for (int bit : {7, 5, 3, 2, 1, 0})
        EXPECT_TRUE(has(AddrMultiButton, 7, 2, 40, bit)) << bit;
    // Multi-button 7 holds the same line, address and bit. Both sources stay, so one address bit
    // may serve several elements.
    EXPECT_TRUE(has(AddrPushButton, 9, 2, 40, 7));
    EXPECT_TRUE(has(AddrPushButton, 540, 2, 41, 2));
    EXPECT_EQ(count(AddrTurntable, 2), 8);
    EXPECT_TRUE(has(AddrLed, 11, 2, 42, 7));
}

// Only the diagram is copied to the folder. Its own records load as usual, while the flags stay 0
// and the route lists stay empty, without a log line.
TEST(OpenLayout, MissingCompanionFilesAreNoError)
{
    TempFolder dir;
    dir.write("Plan.bws", bytesOf(dataFile("AllRecords.bws")));
    auto l = std::make_unique<Layout>();
    common::CollectingLog log;
    ReadResult r = openLayout(dir.file("Plan.bws"), *l, log);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(l->turnouts[1].partCount, 2);
    EXPECT_EQ(l->drmFlags[2][64][0], 0);
    EXPECT_TRUE(l->activationElements.empty());
    EXPECT_TRUE(l->routeSteps.empty());
    EXPECT_TRUE(routeSelectionEntries(*l).empty());
}

TEST(OpenLayout, ReloadWithoutFlagFileDropsTheOldFlags)
{
    auto l = std::make_unique<Layout>();
    ASSERT_TRUE(openLayout(dataFile("AllRecords.bws"), *l, common::NullLog::instance()).ok());
    ASSERT_EQ(l->drmFlags[2][64][0], 1);
    TempFolder dir;
    // The version line alone is a valid diagram, so this open succeeds and has to clear both the
    // old records and the old detector flags.
    dir.write("Other.bws", "KVA-GB-V3\r\n");
    ASSERT_TRUE(openLayout(dir.file("Other.bws"), *l, common::NullLog::instance()).ok());
    EXPECT_EQ(l->drmFlags[2][64][0], 0);
    EXPECT_EQ(l->turnouts[1].partCount, 0);
}

TEST(OpenLayout, CompanionsAreFoundRegardlessOfCase)
{
    TempFolder dir;
    dir.write("plan.BWS", bytesOf(dataFile("AllRecords.bws")));
    dir.write("PLAN.fs", bytesOf(dataFile("AllRecords.FS")));
    dir.write("Plan.Drm", bytesOf(dataFile("AllRecords.drm")));
    // Both lookups start from the diagram's path and return the spelling found on disk, not the
    // one derived from the diagram's name.
    EXPECT_EQ(routeFilePath(dir.file("plan.BWS")), dir.file("PLAN.fs"));
    EXPECT_EQ(drmFilePath(dir.file("plan.BWS")), dir.file("Plan.Drm"));
    auto l = std::make_unique<Layout>();
    ASSERT_TRUE(openLayout(dir.file("plan.BWS"), *l, common::NullLog::instance()).ok());
    EXPECT_EQ(l->routes[1].name, "Durchfahrt Süd");
    EXPECT_EQ(l->drmFlags[8][128][0], 1);

    // The exact name wins over another spelling.
    dir.write("plan.FS", "009%1250%Genau\r\n");
    EXPECT_EQ(routeFilePath(dir.file("plan.BWS")), dir.file("plan.FS"));
}

TEST(WriteLayout, ReplacesAnExistingCompanionOfAnyCase)
{
    TempFolder dir;
    // The old file has the size of a real flag file but contains no digit, so the flag read back
    // at the end can come only from the new write.
    dir.write("Plan.DRM", std::string(2304 * 3, '\n'));
    Layout layout;
    layout.drmFlags[1][7][0] = 1;
    ASSERT_TRUE(writeLayoutFile(dir.file("Plan.bws"), layout).ok);
    // The flags must go into the existing Plan.DRM and not into a second file beside it. The check
    // tells two spellings apart, so it needs a case-sensitive file system.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Plan.drm")));
    Layout back;
    ASSERT_TRUE(openLayout(dir.file("Plan.bws"), back, common::NullLog::instance()).ok());
    EXPECT_EQ(back.drmFlags[1][7][0], 1);
}

TEST(WriteLayout, EmptyLayoutWritesTheVersionLineAndAllFlagLines)
{
    Layout empty;
    EXPECT_EQ(encodeTrackDiagram(empty), "KVA-GB-V3\r\n");
    const std::string drm = encodeDrmFile(empty);
    // Each of the 2304 flags takes three bytes, the digit and the line end, which makes 6912 bytes
    // even when none is set.
    EXPECT_EQ(drm.size(), 2304u * 3);
    EXPECT_EQ(drm.substr(0, 3), "0\r\n");
    EXPECT_EQ(encodeRouteFile(empty, RouteTimeUnit::Milliseconds), "");
}

// Writing into a folder that does not exist must come back as a result with ok false and an error
// text.
TEST(WriteLayout, FailureIsReported)
{
    Layout layout;
    common::WriteResult r = writeLayoutFile("/nonexistent-folder-kv/Plan.bws", layout);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(writeRouteFile("/nonexistent-folder-kv/Plan.FS", layout, RouteTimeUnit::Milliseconds, nullptr).ok);
}

TEST(WriteRoutes, OldRouteFileIsKeptAsBackup)
{
    TempFolder dir;
    dir.write("Plan.FS", "001%1250%Alt\r\n");
    Layout layout;
    layout.routes[2].name = "Neu";
    // The new file is written from the layout alone and not merged with the old one: route 1 has
    // no name in this layout, so "Alt" survives only in the backup.
    ASSERT_TRUE(writeRouteFile(routeFilePath(dir.file("Plan.bws")), layout, RouteTimeUnit::Milliseconds, nullptr).ok);
    EXPECT_EQ(bytesOf(dir.file("Plan_Sicherung.FS")), "001%1250%Alt\r\n");
    EXPECT_EQ(bytesOf(dir.file("Plan.FS")), "002%1250%Neu\r\n");
}

TEST(OpenLayout, WrongVersionLeavesTheLoadedLayoutAlone)
{
    auto l = std::make_unique<Layout>();
    ASSERT_TRUE(openLayout(dataFile("AllRecords.bws"), *l, common::NullLog::instance()).ok());
    TempFolder dir;
    dir.write("Alt.bws", "KVA-GB-V2\r\n1234, 1, 0, 0, 0, 0, 0,,0,0,\r\n");
    ReadResult r = openLayout(dir.file("Alt.bws"), *l, common::NullLog::instance());
    EXPECT_EQ(r.status, ReadStatus::NotLayoutFile);
    EXPECT_NE(r.message.find("Alt.bws"), std::string::npos);
    // The old count of 2 shows that the version is checked before the layout is cleared and before
    // any record is stored.
    EXPECT_EQ(l->turnouts[1].partCount, 2);
    EXPECT_EQ(versionWarningText("C:/x.bws", "a", "b"), "C:/x.bws    \n\na\nb\n    ");
}

// Unlike a wrong version, a missing diagram does empty the layout, so callers lose the loaded plan
// although the status is not ok.
TEST(OpenLayout, MissingDiagramGivesAnEmptyLayout)
{
    TempFolder dir;
    auto l = std::make_unique<Layout>();
    ASSERT_TRUE(openLayout(dataFile("AllRecords.bws"), *l, common::NullLog::instance()).ok());
    ReadResult r = openLayout(dir.file("Fehlt.bws"), *l, common::NullLog::instance());
    EXPECT_EQ(r.status, ReadStatus::Missing);
    EXPECT_EQ(l->turnouts[1].partCount, 0);
    EXPECT_EQ(l->diagramLoaded, 0);
}
