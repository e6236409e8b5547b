#include "kvtest/HeldFields.h"
#include "LocoDriveFixture.h"

namespace automation::test {
namespace {

class AutoDrivesTest : public LocoDriveTest {
protected:
    AutoDrivesTest()
    {
        desk.layoutData.routes[4].lastBlock = 7;
        model.sequences[1].programCounter = 1;
        line(1, 1, 137, "4", "BR 218", "", 10, 20);
        useLanguage(1);
    }
    // The desk's shipped texts of that language for the log lines.
    void useLanguage(int language)
    {
        texts.setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
        ASSERT_TRUE(texts.setCurrentLanguage(language));
        ASSERT_TRUE(texts.LoadLanguageFile().loaded);
        desk.texts = &texts;
    }
    common::LanguageTexts texts;
};

TEST_F(AutoDrivesTest, StartsWhenTheRouteIsSetAndBrakesInTheTargetBlock)
{
    EXPECT_FALSE(turn(1));
    EXPECT_EQ(desk.routeRequests, (std::vector<std::string>{"4 set BR 218"}));
    ASSERT_EQ(autoDrives.runs().size(), 1u);
    EXPECT_EQ(autoDrives.runs()[0].targetBlock, 7);

    // While the route is being checked the LD line waits on its line, and no second run starts.
    turn(1);
    EXPECT_EQ(model.sequences[1].programCounter, 1);
    EXPECT_EQ(autoDrives.runs().size(), 1u);
    EXPECT_EQ(desk.routeRequests.size(), 1u);

    autoDrives.RunAutoDrives();
    EXPECT_TRUE(ramps.ramps().empty());
    kvtest::held(desk.layoutData.routes[4].state) = 6;
    autoDrives.RunAutoDrives();
    ASSERT_EQ(ramps.ramps().size(), 1u);
    // Set for the run: the line goes on at its then-line while the loco drives.
    turn(1);
    EXPECT_EQ(model.sequences[1].programCounter, 10);
    EXPECT_EQ(autoDrives.runs().size(), 1u);
    // 10 km/h per step: 50 km/h is first exceeded by step 6.
    EXPECT_EQ(ramps.ramps()[0].target, 5);
    EXPECT_EQ(ramps.ramps()[0].address, 20);
    EXPECT_TRUE(desk.logged("Lok-Autofahrt: BR 218(20). Lok beschleunigt auf Fahrstufe: 5(50 KmH) mit verz. 10"));

    autoDrives.RunAutoDrives();
    EXPECT_EQ(autoDrives.runs().size(), 1u);
    desk.occupied[7] = true;
    autoDrives.RunAutoDrives();
    EXPECT_EQ(ramps.ramps()[0].target, 0);
    EXPECT_TRUE(desk.logged("Lok-Autofahrt: BR 218(20). Lok anhalten mit Verzögerung. 10"));
    EXPECT_EQ(desk.routeRequests.back(), "4 release BR 218");
    EXPECT_TRUE(autoDrives.runs().empty());
}

TEST_F(AutoDrivesTest, StartStepFromSpeedOrFromTheSetting)
{
    LocoEntry &br = *locos.find("BR 218");
    for (int s = 1; s <= 31; ++s)
        br.speedTable[size_t(s)] = s * 5.5;   // 49.5 at step 9, 55 at step 10
    kvtest::held(desk.layoutData.routes[4].state) = 6;
    struct Case {
        int speed, step;
    } cases[] = {{50, 9}, {0, 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        desk.settings.startSpeed = c.speed;
        autoDrives.startFromDesk(4, 7, "BR 218");
        autoDrives.RunAutoDrives();
        ASSERT_EQ(ramps.ramps().size(), 1u);
        EXPECT_EQ(ramps.ramps()[0].target, c.step);
        EXPECT_EQ(br.targetStep, c.step);
        ramps.removeUnownedRamps();
        autoDrives.clear();
    }
}

// A loco without a speed table starts at the step its top speed gives for the start speed
// (straight up to the top speed at step 31), and without a top speed at the start step; the
// run says so once, as it starts.
TEST_F(AutoDrivesTest, ALocoWithoutASpeedTableStartsByItsTopSpeedOrTheStartStep)
{
    LocoEntry &br = *locos.find("BR 218");
    br.speedTable = {};
    kvtest::held(desk.layoutData.routes[4].state) = 6;
    struct Case {
        int topSpeed, step;
        const char *said, *started;
    } cases[] = {
        {80, 19, "Lok-Autofahrt: BR 218 hat keine Geschwindigkeitstabelle (km/h je Fahrstufe): die Fahrstufen kommen "
                 "aus der Höchstgeschwindigkeit 80 km/h bei Fahrstufe 31",
         "Lok beschleunigt auf Fahrstufe: 19(49 KmH) mit verz. 10"},
        {0, 12, "Lok-Autofahrt: BR 218 hat weder Geschwindigkeitstabelle noch Höchstgeschwindigkeit: Fahrstufe 12 "
                "(AnfahrFS), in Blöcken Fahrstufe 26 (BlockFs)",
         "Lok beschleunigt auf Fahrstufe: 12 mit verz. 10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.topSpeed);
        br.topSpeed = c.topSpeed;
        desk.logLines.clear();
        autoDrives.startFromDesk(4, 7, "BR 218");
        for (int cycle = 0; cycle < 5; ++cycle)
            autoDrives.RunAutoDrives();
        ASSERT_EQ(ramps.ramps().size(), 1u);
        EXPECT_EQ(ramps.ramps()[0].target, c.step);
        EXPECT_EQ(std::count_if(desk.logLines.begin(), desk.logLines.end(),
                                [&](const std::string &l) { return l.find(c.said) != std::string::npos; }),
                  1);
        EXPECT_TRUE(desk.logged(c.started));
        ramps.removeUnownedRamps();
        autoDrives.clear();
    }
}

// The km/h the start line names are those the loco runs at on its step, by its own data: its
// table, or its top speed without one. A loco slower than the start speed gets its top step at
// its top speed, not at the start speed. The unit is the desk's language's.
TEST_F(AutoDrivesTest, TheStartLineNamesTheLocosOwnKmhOfItsStep)
{
    LocoEntry &br = *locos.find("BR 218");
    kvtest::held(desk.layoutData.routes[4].state) = 6;
    struct Case {
        int language, startSpeed, topSpeed;
        bool table;
        const char *started;
    } cases[] = {
        {2, 90, 60, false, "Loco accelerates to step: 31(60 km/h) with delay 10"},
        {2, 50, 60, false, "Loco accelerates to step: 25(48 km/h) with delay 10"},
        {1, 90, 60, false, "Lok beschleunigt auf Fahrstufe: 31(60 KmH) mit verz. 10"},
        {2, 90, 0, true, "Loco accelerates to step: 9(90 km/h) with delay 10"},
        {3, 50, 0, true, "5(50 km/h)"},
        {4, 50, 0, true, "5(50 km/h)"},
    };
    const auto table = br.speedTable;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.started);
        useLanguage(c.language);
        br.speedTable = c.table ? table : decltype(table){};
        br.topSpeed = c.topSpeed;
        desk.settings.startSpeed = c.startSpeed;
        desk.logLines.clear();
        autoDrives.startFromDesk(4, 7, "BR 218");
        autoDrives.RunAutoDrives();
        EXPECT_TRUE(std::any_of(desk.logLines.begin(), desk.logLines.end(),
                                [&](const std::string &l) { return l.find(c.started) != std::string::npos; }))
            << (desk.logLines.empty() ? std::string() : desk.logLines.back());
        ramps.removeUnownedRamps();
        autoDrives.clear();
    }
}

TEST_F(AutoDrivesTest, RouteNotSetInTime)
{
    turn(1);
    clock.advance(20000);
    autoDrives.RunAutoDrives();
    EXPECT_EQ(autoDrives.runs().size(), 1u);
    clock.advance(1);
    autoDrives.RunAutoDrives();
    EXPECT_TRUE(desk.logged("Lokfahrt nicht möglich. Fahrstraße wurde nicht innerhalb 20 Sek. gestellt"));
    EXPECT_TRUE(ramps.ramps().empty());
    // The LD line takes its else-line on its next turn, and the run ends there.
    turn(1);
    EXPECT_EQ(model.sequences[1].programCounter, 20);
    EXPECT_TRUE(autoDrives.runs().empty());
    // The route's late setting starts no loco.
    kvtest::held(desk.layoutData.routes[4].state) = 6;
    autoDrives.RunAutoDrives();
    EXPECT_TRUE(ramps.ramps().empty());

    // A run started from the desk has no line to wait for: it ends with the log line.
    kvtest::held(desk.layoutData.routes[4].state) = 2;
    autoDrives.startFromDesk(4, 7, "BR 218");
    clock.advance(20001);
    autoDrives.RunAutoDrives();
    EXPECT_TRUE(autoDrives.runs().empty());
}

// The LD line follows what becomes of its route: it waits while the request is checked (2)
// and the route set (4), goes on at the then-line once the route is set for its loco (6), and
// at the else-line when the check refused it (14), when the activation was taken back (8, then
// 11 and 0), or when the request itself was refused because the route was not idle. The loco
// starts only on a route set for it.
TEST_F(AutoDrivesTest, TheLdLineWaitsForTheRoutesOutcome)
{
    struct Case {
        int before;              // the route's state when LD requests it
        std::vector<int> states; // the states it passes through, one LD turn each
        int line;                // where the sequence is afterwards
        bool started;            // the loco was started
    } cases[] = {
        {0, {2, 4, 6}, 10, true},
        {0, {2, 14}, 20, false},
        {0, {2, 4, 8}, 20, false},
        {0, {2, 4, 11}, 20, false},
        {0, {2, 4, 0}, 20, false},
        {5, {5}, 20, false},     // set by hand before: the request was refused at once
        {6, {6}, 20, false},     // set for another loco
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.before) + " to " + std::to_string(c.states.back()));
        autoDrives.clear();
        ramps.removeUnownedRamps();
        model.sequences[1].programCounter = 1;
        kvtest::held(desk.layoutData.routes[4].state) = int8_t(c.before);
        turn(1);
        ASSERT_EQ(autoDrives.runs().size(), 1u);
        for (size_t i = 0; i < c.states.size(); ++i) {
            kvtest::held(desk.layoutData.routes[4].state) = int8_t(c.states[i]);
            autoDrives.RunAutoDrives();
            turn(1);
            if (i + 1 < c.states.size())
                EXPECT_EQ(model.sequences[1].programCounter, 1) << "still on its way: the line waits";
        }
        EXPECT_EQ(model.sequences[1].programCounter, c.line);
        EXPECT_EQ(!ramps.ramps().empty(), c.started);
        if (c.line == 20)
            EXPECT_TRUE(autoDrives.runs().empty());
        if (c.states.back() == 14)
            EXPECT_EQ(desk.layoutData.routes[4].state, 0);
    }
}

TEST_F(AutoDrivesTest, TargetAlreadyOccupiedStartsThenStops)
{
    desk.occupied[7] = true;
    turn(1);
    kvtest::held(desk.layoutData.routes[4].state) = 6;
    autoDrives.RunAutoDrives();
    EXPECT_EQ(ramps.ramps()[0].target, 5);
    autoDrives.RunAutoDrives();
    EXPECT_EQ(ramps.ramps()[0].target, 0);
    EXPECT_EQ(desk.routeRequests.back(), "4 release BR 218");
}

// After a restart the LD line (line 1: route 4 for BR 218, then 10, else 20) may find its route
// restored, set or still being set. For its own loco the run takes it (no request is made, which
// the route being held would refuse): set, the loco starts and the line goes on at its then-line.
// Restored for another loco it stays refused: the else-line.
TEST_F(AutoDrivesTest, AnLdLineTakesItsRouteRestoredForItsLoco)
{
    struct Case {
        const char *holder;
        int state;
        int line;
    };
    for (const Case &c : {Case{"BR 218", 6, 10}, Case{"BR 218", 4, 10}, Case{"V 60", 6, 20}}) {
        SCOPED_TRACE(std::string(c.holder) + " " + std::to_string(c.state));
        autoDrives.clear();
        ramps.removeRampsOf(20);
        desk.routeRequests.clear();
        model.sequences[1].programCounter = 1;
        kvtest::held(desk.layoutData.routes[4].state) = int8_t(c.state);
        kvtest::held(desk.layoutData.routes[4].requester) = c.holder;
        turn(1);
        autoDrives.RunAutoDrives();
        kvtest::held(desk.layoutData.routes[4].state) = 6;   // a route on its way is set now
        autoDrives.RunAutoDrives();
        turn(1);
        EXPECT_EQ(model.sequences[1].programCounter, c.line);
        EXPECT_EQ(ramps.ramps().size(), c.line == 10 ? 1u : 0u);
        if (c.line == 10)
            EXPECT_TRUE(desk.routeRequests.empty()) << desk.routeRequests.front();
    }
}

// A route restored set for a loco whose line has passed is the loco's run again: the log says
// so, and the train in the target block stops the loco and releases the route. A route set by
// hand, or idle, is no run's.
TEST_F(AutoDrivesTest, ARouteRestoredForALocoIsItsRunAgain)
{
    kvtest::held(desk.layoutData.routes[4].state) = 6;
    kvtest::held(desk.layoutData.routes[4].requester) = "BR 218";
    kvtest::held(desk.layoutData.routes[5].state) = 5;
    kvtest::held(desk.layoutData.routes[5].requester) = "FS005";
    EXPECT_EQ(autoDrives.resumeRestoredRoutes(),
              (std::vector<std::string>{"Fahrstraße 004 für BR 218 wiederhergestellt: sie wird freigegeben und die "
                                        "Lok angehalten, wenn der Zug Block 007 erreicht; von Hand freigeben mit "
                                        "Strg+Eingabe in der Fahrstraßenliste."}));
    ASSERT_EQ(autoDrives.runs().size(), 1u);
    EXPECT_EQ(autoDrives.runs()[0].route, 4);
    // Once only, also when the state is read again.
    EXPECT_TRUE(autoDrives.resumeRestoredRoutes().empty());
    EXPECT_EQ(autoDrives.runs().size(), 1u);
    autoDrives.RunAutoDrives();
    EXPECT_TRUE(desk.routeRequests.empty());
    desk.occupied[7] = true;
    autoDrives.RunAutoDrives();
    ASSERT_EQ(ramps.ramps().size(), 1u);
    EXPECT_EQ(ramps.ramps()[0].target, 0);
    EXPECT_EQ(desk.routeRequests, (std::vector<std::string>{"4 release BR 218"}));
    EXPECT_TRUE(autoDrives.runs().empty());
}

// The layout is taken anew (File > Open, or read again at a reopen), which drops every route:
// the loco of a run that drives stops as at its target, one whose route is not set yet never
// started and gets no write; no run is left.
TEST_F(AutoDrivesTest, ALayoutTakenAnewStopsTheLocosOfTheRunsThatDrive)
{
    for (const bool driving : {true, false}) {
        SCOPED_TRACE(driving ? "the loco drives" : "the route is still being set");
        EXPECT_FALSE(turn(1));
        kvtest::held(desk.layoutData.routes[4].state) = int8_t(driving ? 6 : 3);
        autoDrives.RunAutoDrives();
        ASSERT_EQ(ramps.ramps().size(), driving ? 1u : 0u);
        autoDrives.stopAll();
        EXPECT_TRUE(autoDrives.runs().empty());
        if (driving) {
            ASSERT_EQ(ramps.ramps().size(), 1u);
            EXPECT_EQ(ramps.ramps()[0].target, 0);
            EXPECT_TRUE(desk.logged("Lok-Autofahrt: BR 218(20). Lok anhalten mit Verzögerung. 10"));
        } else {
            EXPECT_TRUE(ramps.ramps().empty());
        }
        ramps.removeUnownedRamps();
        kvtest::held(desk.layoutData.routes[4].state) = 0;
        model.sequences[1].programCounter = 1;
        desk.routeRequests.clear();
    }
}

TEST_F(AutoDrivesTest, RefusedRouteGoesToTheElseLine)
{
    turn(1);
    kvtest::held(desk.layoutData.routes[4].state) = 14;
    turn(1);
    EXPECT_EQ(model.sequences[1].programCounter, 20);
    EXPECT_EQ(desk.layoutData.routes[4].state, 0);
    EXPECT_TRUE(autoDrives.runs().empty());
}

TEST_F(AutoDrivesTest, SlotLocoRunsOnItsOwnAddressAndSlot)
{
    // Sequence 2 stands on another slot; the run uses the slot the loco is logged on.
    model.sequences[1].slot = 3;
    model.sequences[2].slot = 8;
    bus.registered[{100, 3}] = 3;
    line(1, 1, 137, "4", "V 100", "", 10, 20);
    turn(1);
    kvtest::held(desk.layoutData.routes[4].state) = 6;
    autoDrives.RunAutoDrives();
    ASSERT_EQ(ramps.ramps().size(), 1u);
    EXPECT_EQ(ramps.ramps()[0].address, 100);
    EXPECT_EQ(ramps.ramps()[0].slot, 3);
    EXPECT_EQ(ramps.ramps()[0].decoderFormat, 3);
}

TEST_F(AutoDrivesTest, UnknownLocoEndsTheRun)
{
    autoDrives.startFromDesk(4, 7, "Keine");
    kvtest::held(desk.layoutData.routes[4].state) = 6;
    autoDrives.RunAutoDrives();
    EXPECT_TRUE(autoDrives.runs().empty());
    EXPECT_TRUE(desk.logged("Lok-Autofahrt-Beschleunigen: Lok  Keine  nicht in DB gefunden!"));
}

// Every log line of a run in the desk's language: a run that is never set, one whose loco
// is unknown, and one that starts and brakes.
TEST_F(AutoDrivesTest, LogLinesInTheDesksLanguage)
{
    struct Case {
        int language;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {1,
         {"Lok-Autofahrt: Fahrstrasse 1500 gibt es nicht!",
          "Lokfahrt nicht möglich. Fahrstraße wurde nicht innerhalb 20 Sek. gestellt",
          "Lok-Autofahrt-Beschleunigen: Lok  Keine  nicht in DB gefunden!",
          "Lok-Autofahrt: BR 218(20). Lok beschleunigt auf Fahrstufe: 5(50 KmH) mit verz. 10",
          "Lok-Autofahrt: BR 218(20). Lok anhalten mit Verzögerung. 10"}},
        {2,
         {"Automatic run: Route 1500 does not exist!", "Loco run not possible. The route was not set within 20 s",
          "Automatic run, starting: loco  Keine  not found in the loco database!",
          "Automatic run: BR 218(20). Loco accelerates to step: 5(50 km/h) with delay 10",
          "Automatic run: BR 218(20). Loco stops with delay 10"}},
    };
    desk.layoutData.routes[5].lastBlock = 8;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        useLanguage(c.language);
        desk.logLines.clear();
        line(1, 1, 137, "1500", "BR 218", "", 10, 20);
        model.sequences[1].programCounter = 1;
        turn(1);
        autoDrives.startFromDesk(5, 8, "BR 218");
        clock.advance(20001);
        autoDrives.RunAutoDrives();
        autoDrives.startFromDesk(4, 7, "Keine");
        kvtest::held(desk.layoutData.routes[4].state) = 6;
        autoDrives.RunAutoDrives();
        autoDrives.startFromDesk(4, 7, "BR 218");
        autoDrives.RunAutoDrives();
        desk.occupied[7] = true;
        autoDrives.RunAutoDrives();
        // The loco list's own line about the unknown loco is not the run's.
        std::vector<std::string> runLines;
        for (const std::string &l : desk.logLines)
            if (l.find(desk.uiText(226)) == std::string::npos)
                runLines.push_back(l);
        EXPECT_EQ(runLines, c.lines);
        desk.occupied[7] = false;
        kvtest::held(desk.layoutData.routes[4].state) = 0;
        ramps.removeUnownedRamps();
    }
}

} // namespace
} // namespace automation::test

#include "automation/EvaluationLocos.h"

namespace automation::test {
namespace {

// The bus evaluation's block speeds on the way: an SX1 loco by its address, a slot loco by
// its decoder address and the slot it is logged on.
TEST_F(AutoDrivesTest, EvaluationSpeedsUseTheLocosOwnAddressAndSlot)
{
    EvaluationLocos evaluation(locos, ramps, autoDrives, bus);
    evaluation.SetLocoSpeedTarget(0, 20, 12, 6);
    bus.registered[{100, 3}] = 11;
    evaluation.SetLocoSpeedTarget(1, 0, 14, 6);
    ASSERT_EQ(ramps.ramps().size(), 2u);
    EXPECT_EQ(ramps.ramps()[0].address, 20);
    EXPECT_EQ(ramps.ramps()[0].slot, kNoSlot);
    EXPECT_EQ(ramps.ramps()[1].address, 100);
    EXPECT_EQ(ramps.ramps()[1].slot, 11);
    EXPECT_EQ(ramps.ramps()[1].target, 14);

    autoDrives.startFromDesk(4, 7, "BR 218");
    const auto views = evaluation.autoDrives();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].route, 4);
    EXPECT_EQ(views[0].targetBlock, 7);
    EXPECT_EQ(views[0].locoName, "BR 218");
}

} // namespace
} // namespace automation::test
