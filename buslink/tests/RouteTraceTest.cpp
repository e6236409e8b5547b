// The route trace: file lines, the trace file, filter and hold, and the windows' texts.
#include "RouteTestRig.h"
#include "ShippedTexts.h"

#include "common/AtomicFile.h"
#include "common/Cp1252.h"
#include "kvtest/HeldFields.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

using namespace buslink;
using namespace buslink::test;

// A file line is the eight characters of the time, four blanks, then the rest with its line breaks
// dropped and cut to a width that defaults to 80 characters. The suffix is added after the cut and
// does not count towards the width.
TEST(RouteTraceText, FileLineKeepsTheTimeAndCutsTheRestBeforeTheSuffix)
{
    const std::string head = "12:34:56\n001\n" + std::string(100, 'x');
    // The "001" uses 3 of the 80 characters, so 77 of the 100 x remain; with a width of 60 below
    // it is 57.
    const std::string expected = "12:34:56    001" + std::string(77, 'x') + "   Lok: V200";
    EXPECT_EQ(routeTraceFileText(head, "   Lok: V200"), expected);
    EXPECT_EQ(routeTraceFileText(head, "", 60), "12:34:56    001" + std::string(57, 'x'));
    // A negative width switches the cut off, so all 100 x stay. The suffix loses its line break as
    // well.
    EXPECT_EQ(routeTraceFileText(head, "\nrest", -1), "12:34:56    001" + std::string(100, 'x') + "rest");
    // Characters, not bytes: an umlaut is never split.
    const std::string umlauts = "12:34:56" + std::string(79, 'a') + "äö";
    // The 79 a and the ä make 80 characters but 81 bytes, so a cut by bytes would leave half an ä.
    // The input has no break after the time, yet the four blanks still appear.
    EXPECT_EQ(routeTraceFileText(umlauts, ""), "12:34:56    " + std::string(79, 'a') + "ä");
}

TEST(RouteTraceText, ColumnsChooserItemsAndRowPlaces)
{
    // There are six columns whatever the text holds: missing ones stay empty, and the sixth takes
    // everything left over, breaks included, so no text is lost.
    EXPECT_EQ(routeTraceColumns("a\nb\nc"), (std::array<std::string, 6> { "a", "b", "c", "", "", "" }));
    EXPECT_EQ(routeTraceColumns("1\n2\n3\n4\n5\n6\n7"), (std::array<std::string, 6> { "1", "2", "3", "4", "5", "6\n7" }));
    RouteRig rig;
    const auto items = routeChooserItems(rig.layout);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], "001  Einfahrt Gleis 1");
    // The chooser item is read back by its leading number, so the fourth item gives route 4. A
    // bare number works too, and empty text gives 0, which stands for no route.
    EXPECT_EQ(chooserRoute(items[3]), 4);
    EXPECT_EQ(chooserRoute("12"), 12);
    EXPECT_EQ(chooserRoute(""), 0);
    EXPECT_EQ(conditionRowPlace(0).x, 20);
    EXPECT_EQ(conditionRowPlace(0).y, 50);
    // Row 7 lies at x 400 and only 30 below row 0, so the rows do not run down a single column.
    EXPECT_EQ(conditionRowPlace(7).x, 400);
    EXPECT_EQ(conditionRowPlace(7).y, 80);
    EXPECT_EQ(conditionRowPlace(16).y, 200);
    EXPECT_EQ(conditionRowPlace(31).y, 290);
}

// Drives one trace through filter, hold, close and reopen, then compares the file's bytes with
// what the window's sink received. The order of the calls matters, because each setting applies to
// the requests made after it.
TEST(RouteTraceFile, LinesFollowTheWindowFilterAndHoldAndAppendAcrossRuns)
{
    const kvtest::TempFolder dir("route_trace");
    const std::string path = dir.file(kRouteTraceFileName);

    RouteRig rig;
    const auto german = [](int n) { return shippedDeskTexts().uiText(n); };
    EXPECT_EQ(rig.trace.openFile(path, german), "öffne Fahrstrassen-Trace: FahrstrassenTrace.dat");
    // From here only lines of route 1 pass. Lines given straight to addLine name no route and get
    // through although the filter stays set.
    rig.trace.setFilter(1);
    rig.runner.RequestRouteActivation(2, 1, 0, "", 0); // filtered out
    rig.runner.RequestRouteActivation(1, 1, 0, "", 0);
    rig.trace.setHold(true);
    // A held line is dropped, not postponed: it appears in neither the file nor the sink after the
    // hold ends.
    rig.runner.RequestRouteActivation(1, 0, 0, "", 0); // held
    rig.trace.setHold(false);
    EXPECT_EQ(rig.trace.closeFile(german), "schließe Fahrstrassen-Trace");
    // Closing a file that is not open returns empty text, so a caller has nothing to announce.
    EXPECT_EQ(rig.trace.closeFile(german), "");
    // Reopening the same path must append; the expected bytes below hold the lines of both runs.
    rig.trace.openFile(path, german);
    rig.trace.addLine("12:00:00\nzweiter Lauf: ü");
    rig.trace.closeFile(german);
    // Lines written while the file is off go nowhere.
    rig.trace.addLine("12:00:01\nnot written");

    const common::ReadResult file = common::readFileBytes(path);
    ASSERT_TRUE(file.ok);
    // The gap before the request becomes an empty line. Lines end in CR LF and the ü is the single
    // byte FC, since the file is written in code page 1252 while the program's strings are UTF-8.
    EXPECT_EQ(file.bytes,
        "\r\n12:34:56    001<306><303>001<307>\r\n12:00:00    zweiter Lauf: \xFC\r\n");
    // The sink keeps the line breaks that the file drops, and it also gets the line added after
    // the file was closed: closing the file does not silence the window.
    EXPECT_EQ(rig.sink.lines, (std::vector<std::string> { "", "12:34:56\n001\n<306>\n<303>\n001\n<307>",
                                  "12:00:00\nzweiter Lauf: ü", "12:00:01\nnot written" }));
    rig.trace.setWindowOpen(false);
    // The filter still names route 1 and the hold is off, so it is the closed window alone that
    // makes the route invisible.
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
    // No sink is set and no window opened: announcing the file depends on neither. The full path
    // goes in, but the expected line shows only the file name.
    RouteTrace trace;
    EXPECT_EQ(trace.openFile(dir.file(kRouteTraceFileName), text), GetParam().opened);
    EXPECT_EQ(trace.closeFile(text), GetParam().closed);
}

// The literals are split after \xB6 and \x9F because a hex escape takes in every hex digit that
// follows; the f or e of the word would otherwise become part of the number.
INSTANTIATE_TEST_SUITE_P(
    Languages, RouteTraceFileLines,
    ::testing::Values(TraceFileLinesRow { 1, "\xC3\xB6" "ffne Fahrstrassen-Trace: FahrstrassenTrace.dat",
                                          "schlie\xC3\x9F" "e Fahrstrassen-Trace" },
                      TraceFileLinesRow { 2, "opening the route trace: FahrstrassenTrace.dat", "closing the route trace" },
                      TraceFileLinesRow { 4, "ouverture de la trace des itin\xC3\xA9raires : FahrstrassenTrace.dat",
                                          "fermeture de la trace des itin\xC3\xA9raires" }));

// The trace's fixed words are the German language file's entries, byte for byte: the German
// window and the trace file read the same.
TEST(RouteTraceWords, TheGermanEntriesAreTheWordsTheFileKeeps)
{
    for (const TraceWord &word : kTraceWords)
        EXPECT_EQ(shippedDeskTexts(1).uiText(word.number), word.german) << word.number;
}

struct TraceWordsRow {
    int language;
    // What the window shows of: loco driven, loco not found, turntable, sound, barriers closed
    // and open, another route released and requested, the route requesting and releasing itself.
    std::array<const char *, 10> shown;
    // The label put before the loco's name in a refused request, and the state word that follows
    // the arrow in a block's release line.
    const char *locoColon, *occupied;
};

class RouteTraceWords : public ::testing::TestWithParam<TraceWordsRow> {};

// The window and the trace file show the fixed words of the trace lines in the desk's language
// (a line's German form stays beside it).
TEST_P(RouteTraceWords, TheWindowAndTheFileShowTheDesksLanguage)
{
    const TraceWordsRow &row = GetParam();
    // The crossing's heading comes from the desk's language in both forms of the line; only the
    // state word after it, "zu" or "auf", stays German in the filed form.
    const std::string crossing = shippedDeskTexts(row.language).uiText(225) + "  \n001  \n";
    const std::array<std::string, 10> filed = { "Lok\nV200\nfahren auf Fahrstufe 07", "Lok\nE94\n-nicht gefunden-",
        "Drehscheibe  \n001  \nfahren auf Position 2", "Sound  \n\nhorn.wav abspielen", crossing + "zu",
        crossing + "auf", "freigeben", "anfordern", "anfordernEigene-Sta\xC3\x9F" "e: Anfordern nicht m\xC3\xB6glich",
        "Eigene-Sta\xC3\x9F" "e: nicht m\xC3\xB6glich" };
    {
        RouteRig rig;
        rig.desk.useLanguage(row.language);
        rig.useDeskTexts();
        // Only V200 is known to the host, so the same step for E94 takes the not-found path. The
        // step number 5 here is not the one shown; the text takes 7 from the element and pads it
        // to "07".
        rig.host.locos["V200"] = RouteLoco { "V200", 0, 37, 5, 0, 0 };
        rig.host.soundFiles.insert("horn.wav");
        std::vector<TraceText> lines;
        // Runs a single route element directly, without the step queue, and keeps both forms of
        // its line. The owning route is 3 unless given, which is what makes the later steps naming
        // route 3 refer to themselves.
        auto run = [&](RouteSet set, int kind, int number, const std::string &state, int route = 3) {
            RouteStepTexts texts;
            rig.runner.RunRouteElement(set, route, kind, number, state, "FS003", texts);
            lines.push_back(texts.line);
        };
        run(RouteSet::Activation, diagram::KindLoco, 7, "V200");
        run(RouteSet::Activation, diagram::KindLoco, 7, "E94");
        run(RouteSet::Activation, diagram::KindTurntable, 1, "2");
        run(RouteSet::Activation, diagram::KindSound, 0, "horn");
        run(RouteSet::Activation, diagram::KindLevelCrossing, 1, "0");
        run(RouteSet::Activation, diagram::KindLevelCrossing, 1, "1");
        rig.runner.RequestRouteActivation(1, 1, 0, "", 0);
        // Route 1 has to be set first, so that the step releasing it meets a route that is really
        // set.
        ASSERT_TRUE(rig.setToState(1, RouteSetManual));
        run(RouteSet::Activation, diagram::KindOtherRoute, 1, "0");
        run(RouteSet::Activation, diagram::KindOtherRoute, 1, "1");
        // A route requesting itself is refused, and the refusal follows the request word without a
        // separator. The release of itself below shows the refusal alone.
        run(RouteSet::Activation, diagram::KindOtherRoute, 3, "1");
        run(RouteSet::Deactivation, diagram::KindOtherRoute, 3, "0");
        // Must hold before the loop, which uses the index of a line for the expected arrays too.
        ASSERT_EQ(lines.size(), filed.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            const std::string shown = i == 4 || i == 5 ? crossing + row.shown[i] : std::string(row.shown[i]);
            EXPECT_EQ(lines[i].shown, shown);
            EXPECT_EQ(lines[i].filed, filed[i]);
        }
    }

    // A refused request names the loco; a released block still occupied says so.
    const kvtest::TempFolder dir("route_trace_words");
    const std::string path = dir.file(kRouteTraceFileName);
    RouteRig rig;
    rig.desk.useLanguage(row.language);
    rig.useDeskTexts();
    rig.trace.openFile(path, [&](int n) { return rig.desk.texts.uiText(n); });
    kvtest::held(rig.layout.routes[2].state) = RouteRefused;
    EXPECT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 1), 0);
    ASSERT_FALSE(rig.sink.lines.empty());
    const std::string refused = rig.sink.lines.back();
    const std::string locoPart = std::string("    ") + row.locoColon + " V200";
    // The min keeps the subtraction from wrapping round when the line is shorter than the wanted
    // ending; substr would then throw instead of the comparison failing with the text.
    EXPECT_EQ(refused.substr(refused.size() - std::min(refused.size(), locoPart.size())), locoPart) << refused;

    diagram::Layout &l = rig.layout;
    // State 3 is the one the trace words as occupied. Block and holder are planted by hand, so no
    // train has to run.
    kvtest::held(l.blocks[1].state) = 3;
    kvtest::held(l.blocks[1].requestLoco) = "V200";
    rig.runner.ResetAllRoutes();   // frees whoever holds what route 1 names
    rig.runner.ReleaseRoute(1, "0", 1);
    const std::string released = rig.desk.texts.uiText(330) + " -> ";
    EXPECT_TRUE(rig.sink.hasPart(released + row.occupied)) << ::testing::PrintToString(rig.sink.lines);
    rig.trace.closeFile([&](int n) { return rig.desk.texts.uiText(n); });
    const common::ReadResult file = common::readFileBytes(path);
    ASSERT_TRUE(file.ok);
    // The window's text is UTF-8, so it is converted before the search; French "occupé" would not
    // be found otherwise. The CR LF proves that nothing follows the state word.
    EXPECT_NE(file.bytes.find(common::utf8ToCp1252(released + row.occupied) + "\r\n"), std::string::npos) << file.bytes;
}

// On an English desk the desk's trace file ("QX_TRACE.TXT") gets a route's check, its steps,
// its setting and its release in English throughout: no German word beside the English details.
TEST(RouteDeskTrace, EveryLineIsInTheDesksLanguage)
{
    RouteRig rig;
    rig.desk.useLanguage(common::LanguageEnglish);
    rig.useDeskTexts();
    rig.host.traceOn = true;
    // The state is planted as requested so that the check can be called directly; the cycles after
    // it then carry the route on to set, and later back to idle.
    kvtest::held(rig.layout.routes[1].state) = RouteRequestedManual;
    ASSERT_EQ(rig.runner.CheckRouteRequest(1, ""), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));
    rig.runner.RequestRouteActivation(1, 0, 0, "", 0);
    ASSERT_TRUE(rig.setToState(1, RouteIdle));
    // Guards the search for German words below, which an almost empty trace would pass without
    // proving anything.
    ASSERT_GE(rig.host.deskTrace.size(), 4u);
    std::string all;
    for (const std::string &line : rig.host.deskTrace)
        all += line + "\n";
    EXPECT_NE(all.find("Route: 001 request by loco"), std::string::npos) << all;
    EXPECT_NE(all.find("run (activation), Loco  "), std::string::npos) << all;
    EXPECT_NE(all.find("----> Route is set <----"), std::string::npos) << all;
    // The search is case-sensitive, so "Strasse" is listed beside "Fahrstrasse", which contains it
    // only in lower case.
    for (const char *german : {"Fahrstrasse", "anfordern", "ausf\xC3\xBChren", "aktivieren", "Lok  ", "Zeichnen",
             "Block-Zustand", "freigegeben", "freigeben", "Strasse"})
        EXPECT_EQ(all.find(german), std::string::npos) << german << " in\n" << all;
}

// The texts follow the order of the run calls in the test. Entries five and six hold just the
// state word, as the test puts the crossing's heading in front. French writes a blank before the
// colon, so the label is stored whole.
INSTANTIATE_TEST_SUITE_P(
    Languages, RouteTraceWords,
    ::testing::Values(
        TraceWordsRow { 1,
            { "Lok\nV200\nfahren auf Fahrstufe 07", "Lok\nE94\n-nicht gefunden-",
                "Drehscheibe  \n001  \nfahren auf Position 2", "Sound  \n\nhorn.wav abspielen", "zu", "auf",
                "freigeben", "anfordern", "anfordernEigene-Sta\xC3\x9F" "e: Anfordern nicht m\xC3\xB6glich",
                "Eigene-Sta\xC3\x9F" "e: nicht m\xC3\xB6glich" },
            "Lok:", "belegt" },
        TraceWordsRow { 2,
            { "Loco\nV200\nrun at step 07", "Loco\nE94\n-not found-", "Turntable  \n001  \nturn to position 2",
                "Sound  \n\nhorn.wav play", "closed", "open", "release", "request",
                "requestOwn route: request not possible", "Own route: not possible" },
            "Loco:", "occupied" },
        TraceWordsRow { 3,
            { "Loco\nV200\nmarcia al gradino 07", "Loco\nE94\n-non trovato-",
                "Piattaforma  \n001  \nruota alla posizione 2", "Suono  \n\nhorn.wav riproduci", "chiuso", "aperto",
                "libera", "prenota", "prenotaItinerario stesso: prenotazione non possibile",
                "Itinerario stesso: non possibile" },
            "Loco:", "occupato" },
        TraceWordsRow { 4,
            { "Loco\nV200\nrouler au cran 07", "Loco\nE94\n-introuvable-",
                "Plaque tournante  \n001  \ntourner \xC3\xA0 la position 2", "Son  \n\nhorn.wav jouer",
                "ferm\xC3\xA9", "ouvert", "lib\xC3\xA9rer", "r\xC3\xA9server",
                "r\xC3\xA9serverPropre itin\xC3\xA9raire : r\xC3\xA9servation impossible",
                "Propre itin\xC3\xA9raire : impossible" },
            "Loco :", "occup\xC3\xA9" }));
