// The route trace: file lines, the trace file, filter and hold, and the windows' texts.
#include "RouteTestRig.h"
#include "ShippedTexts.h"

#include "common/AtomicFile.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace buslink;
using namespace buslink::test;

TEST(RouteTraceText, FileLineKeepsTheTimeAndCutsTheRestBeforeTheSuffix)
{
    const std::string head = "12:34:56\n001\n" + std::string(100, 'x');
    const std::string expected = "12:34:56    001" + std::string(77, 'x') + "   Lok: V200";
    EXPECT_EQ(routeTraceFileText(head, "   Lok: V200"), expected);
    EXPECT_EQ(routeTraceFileText(head, "", 60), "12:34:56    001" + std::string(57, 'x'));
    EXPECT_EQ(routeTraceFileText(head, "\nrest", -1), "12:34:56    001" + std::string(100, 'x') + "rest");
    // Characters, not bytes: an umlaut is never split.
    const std::string umlauts = "12:34:56" + std::string(79, 'a') + "äö";
    EXPECT_EQ(routeTraceFileText(umlauts, ""), "12:34:56    " + std::string(79, 'a') + "ä");
}

TEST(RouteTraceText, ColumnsChooserItemsAndRowPlaces)
{
    EXPECT_EQ(routeTraceColumns("a\nb\nc"), (std::array<std::string, 6> { "a", "b", "c", "", "", "" }));
    EXPECT_EQ(routeTraceColumns("1\n2\n3\n4\n5\n6\n7"), (std::array<std::string, 6> { "1", "2", "3", "4", "5", "6\n7" }));
    RouteRig rig;
    const auto items = routeChooserItems(rig.layout);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], "001  Einfahrt Gleis 1");
    EXPECT_EQ(chooserRoute(items[3]), 4);
    EXPECT_EQ(chooserRoute("12"), 12);
    EXPECT_EQ(chooserRoute(""), 0);
    EXPECT_EQ(conditionRowPlace(0).x, 20);
    EXPECT_EQ(conditionRowPlace(0).y, 50);
    EXPECT_EQ(conditionRowPlace(7).x, 400);
    EXPECT_EQ(conditionRowPlace(7).y, 80);
    EXPECT_EQ(conditionRowPlace(16).y, 200);
    EXPECT_EQ(conditionRowPlace(31).y, 290);
}

TEST(RouteTraceFile, LinesFollowTheWindowFilterAndHoldAndAppendAcrossRuns)
{
    const kvtest::TempFolder dir("route_trace");
    const std::string path = dir.file(kRouteTraceFileName);

    RouteRig rig;
    const auto german = [](int n) { return shippedDeskTexts().uiText(n); };
    EXPECT_EQ(rig.trace.openFile(path, german), "öffne Fahrstrassen-Trace: FahrstrassenTrace.dat");
    rig.trace.setFilter(1);
    rig.runner.RequestRouteActivation(2, 1, 0, "", 0); // filtered out
    rig.runner.RequestRouteActivation(1, 1, 0, "", 0);
    rig.trace.setHold(true);
    rig.runner.RequestRouteActivation(1, 0, 0, "", 0); // held
    rig.trace.setHold(false);
    EXPECT_EQ(rig.trace.closeFile(german), "schließe Fahrstrassen-Trace");
    EXPECT_EQ(rig.trace.closeFile(german), "");
    rig.trace.openFile(path, german);
    rig.trace.addLine("12:00:00\nzweiter Lauf: ü");
    rig.trace.closeFile(german);
    // Lines written while the file is off go nowhere.
    rig.trace.addLine("12:00:01\nnot written");

    const common::ReadResult file = common::readFileBytes(path);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.bytes,
        "\r\n12:34:56    001<306><303>001<307>\r\n12:00:00    zweiter Lauf: \xFC\r\n");
    EXPECT_EQ(rig.sink.lines, (std::vector<std::string> { "", "12:34:56\n001\n<306>\n<303>\n001\n<307>",
                                  "12:00:00\nzweiter Lauf: ü", "12:00:01\nnot written" }));
    rig.trace.setWindowOpen(false);
    EXPECT_FALSE(rig.trace.visible(1));
}

// The lines that announce the trace file speak the desk's language.
struct TraceFileLinesRow {
    int language;
    const char *opened, *closed;
};

class RouteTraceFileLines : public ::testing::TestWithParam<TraceFileLinesRow> {};

TEST_P(RouteTraceFileLines, InTheDesksLanguage)
{
    const kvtest::TempFolder dir("route_trace_lines");
    const common::LanguageTexts &texts = shippedDeskTexts(GetParam().language);
    const auto text = [&](int n) { return texts.uiText(n); };
    RouteTrace trace;
    EXPECT_EQ(trace.openFile(dir.file(kRouteTraceFileName), text), GetParam().opened);
    EXPECT_EQ(trace.closeFile(text), GetParam().closed);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, RouteTraceFileLines,
    ::testing::Values(TraceFileLinesRow { 1, "\xC3\xB6" "ffne Fahrstrassen-Trace: FahrstrassenTrace.dat",
                                          "schlie\xC3\x9F" "e Fahrstrassen-Trace" },
                      TraceFileLinesRow { 2, "opening the route trace: FahrstrassenTrace.dat", "closing the route trace" },
                      TraceFileLinesRow { 4, "ouverture de la trace des itin\xC3\xA9raires : FahrstrassenTrace.dat",
                                          "fermeture de la trace des itin\xC3\xA9raires" }));
