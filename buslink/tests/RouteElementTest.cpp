// Route element actions and the activation and deactivation steps on the demo layout.
#include "buslinktest/LinkAccess.h"
#include "kvtest/HeldFields.h"
#include "RouteTestRig.h"

#include "buslink/Interlocking.h"

#include <gtest/gtest.h>

using namespace buslink;
using namespace buslink::test;

namespace {

RouteStepTexts run(RouteRig &rig, RouteSet set, int kind, int number, const std::string &state, int route = 3)
{
    RouteStepTexts texts;
    rig.runner.RunRouteElement(set, route, kind, number, state, "FS003", texts);
    return texts;
}

} // namespace

TEST(RouteElement, TurnoutAlreadyInPlaceIsNotSwitchedAndDoesNotWait)
{
    RouteRig rig;
    rig.host.logOn = true;
    rig.host.selected.insert({ "Weiche", 2 });
    ASSERT_EQ(rig.layout.turnouts[2].shownPosition, 0);
    const auto texts = run(rig, RouteSet::Activation, diagram::KindTurnout, 2, "0");
    EXPECT_EQ(texts.line.shown, "<203>  \n002  \n<334>");
    EXPECT_EQ(texts.detail, texts.line.filed);
    EXPECT_EQ(texts.objectLog.filed, "Weiche 002   ist schon gerade");
    // The protocol window gets the same line with the desk's words.
    EXPECT_EQ(texts.objectLog.shown, "<710> 002   <1428> <1430>");
    EXPECT_EQ(rig.layout.routes[3].dueTick, 0);
    EXPECT_TRUE(rig.queued().empty());

    // Diverging: switched with origin 3, and the route waits its time.
    rig.layout.routes[3].time = 500;
    const auto switched = run(rig, RouteSet::Activation, diagram::KindTurnout, 2, "1");
    EXPECT_EQ(switched.line.shown, "<203>  \n002  \n-> <216> : <336> 0.50<337>");
    EXPECT_EQ(switched.objectLog.filed, "Weiche 002   schalten  -> ab");
    EXPECT_EQ(switched.objectLog.shown, "<710> 002   <1429>  -> <1431>");
    EXPECT_EQ(rig.layout.routes[3].dueTick, rig.clock.nowMs() + 500);
    ASSERT_EQ(rig.queued().size(), 1u);
    EXPECT_EQ(rig.queued()[0].originTag, kOriginRoute);
    // The deactivation set's wait text has no blank and no detail.
    const auto back = run(rig, RouteSet::Deactivation, diagram::KindTurnout, 2, "0");
    EXPECT_EQ(back.line.shown, "<203>\n002\n-> <217> : <336>0.50<337>");
    EXPECT_EQ(back.detail, "");
}

TEST(RouteElement, SignalAspectFollowsInversionAndType)
{
    struct Case {
        int type;
        bool inverted;
        std::string state;
        int value; // -1: nothing switched
    };
    // An aspect the type cannot show gives the nearest it can: HP1 for HP2, HP0 for SH1.
    const std::vector<Case> cases = {
        { 1, false, "2", 1 }, { 2, false, "2", 1 }, { 2, false, "3", 0 }, { 2, true, "0", 1 }, { 2, true, "1", 0 },
        { 2, true, "2", 0 }, { 5, true, "3", 1 }, { 4, true, "0", 2 }, { 4, true, "1", 3 }, { 4, true, "2", 0 },
        { 4, true, "3", 1 }, { 3, false, "2", 2 }, { 3, true, "3", 2 }, { 6, false, "2", 4 }, { 6, true, "3", 4 },
        { 8, true, "0", -1 }, { 4, false, "x", -1 },
    };
    for (const Case &c : cases) {
        RouteRig rig;
        rig.layout.routes[3].time = 1000;
        diagram::Signal &s = rig.layout.signals[1];
        // On an address nothing else uses, so no evaluation of the written byte reads it back.
        s.address = 100;
        s.type = int8_t(c.type);
        s.inverted = c.inverted ? 0x80 : 0;
        kvtest::held(s.aspect) = 7; // none of the values
        // Route 3 has reserved the blocks the signal guards.
        for (const int g : {s.block, s.secondBlock})
            if (g > 0)
                buslink::InterlockingTestAccess(rig.layout).reserveBlock(rig.layout.blocks[size_t(g)], 2, "FS003", 3, false);
        const auto texts = run(rig, RouteSet::Activation, diagram::KindSignal, 1, c.state);
        if (c.value < 0) {
            EXPECT_EQ(texts.line.shown, "<205>  \n001  \n") << c.type << " " << c.state;
            EXPECT_EQ(s.aspect, 7);
            EXPECT_EQ(rig.layout.routes[3].dueTick, 0);
        } else {
            EXPECT_EQ(s.aspect, c.value) << c.type << " " << c.state;
            EXPECT_EQ(rig.layout.routes[3].dueTick, rig.clock.nowMs() + 1000);
        }
    }
    // The line names what the signal shows: HP1 for an HP2 element of a two-aspect signal.
    {
        RouteRig rig;
        diagram::Signal &s = rig.layout.signals[1];
        s.address = 100;
        s.type = 2;
        s.inverted = 0;
        kvtest::held(s.aspect) = 0;
        for (const int g : {s.block, s.secondBlock})
            if (g > 0)
                buslink::InterlockingTestAccess(rig.layout).reserveBlock(rig.layout.blocks[size_t(g)], 2, "FS003", 3, false);
        EXPECT_EQ(run(rig, RouteSet::Activation, diagram::KindSignal, 1, "2").line.shown, "<205>  \n001  \n-> <339> : <336> 4.00<337>");
    }
    // Already showing the value: the "already" text, no wait.
    RouteRig rig;
    kvtest::held(rig.layout.signals[1].aspect) = 1;
    rig.layout.signals[1].inverted = 0;
    EXPECT_EQ(run(rig, RouteSet::Activation, diagram::KindSignal, 1, "1").line.shown, "<205>  \n001  \n<342>");
    EXPECT_EQ(rig.layout.routes[3].dueTick, 0);
}

TEST(RouteElement, SxBitIsQueuedWithTheRouteAndLocked)
{
    RouteRig rig;
    rig.host.logOn = true;
    rig.host.selected.insert({ "Fahrstrasse", 3 });
    const auto texts = run(rig, RouteSet::Activation, diagram::KindSxBit, 40, "3%2%1");
    EXPECT_EQ(texts.line.shown, "<229>  \n040  \n<344>2,  <211>: 40,  <244>: 3 -> 1");
    EXPECT_EQ(texts.objectLog.filed, "sx-Adresse 2:040:3  setzen    00000100");
    const auto q = rig.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].line, 2);
    EXPECT_EQ(q[0].address, 40);
    EXPECT_EQ(q[0].value, 4);
    EXPECT_EQ(q[0].originTag, kOriginRoute);
    EXPECT_EQ(q[0].timetableSequence, 3);
    EXPECT_EQ(rig.image(2, 40), 4);
    EXPECT_TRUE(rig.link.lineLocks().held(2, 40, rig.clock.nowMs() + kEchoLockMs));
    // Clearing in the deactivation set (it takes the place of the set bit still waiting); a
    // line above 8 writes nothing.
    EXPECT_EQ(run(rig, RouteSet::Deactivation, diagram::KindSxBit, 40, "3%2%0").objectLog.filed,
        "SX-Adresse 2:040:3  löschen   00000000");
    run(rig, RouteSet::Activation, diagram::KindSxBit, 40, "3%9%1");
    ASSERT_EQ(rig.queued().size(), 1u);
    EXPECT_EQ(rig.queued()[0].value, 0);
}

// An SX-bit element on a turnout's bit is the gate's to allow as a turnout element: under
// another requester's hold nothing is written and the element is refused.
TEST(RouteElement, SxBitOfATurnoutAnotherRequesterHoldsIsRefused)
{
    RouteRig rig;
    const diagram::Turnout &t = rig.layout.turnouts[1];
    kvtest::held(rig.layout.turnouts[1].requestLoco) = "V200";
    const std::string onTurnout = std::to_string(int(t.bit)) + "%" + std::to_string(int(t.busLine)) + "%";
    const int before = rig.image(t.busLine, t.address);
    const std::string value = before & (1 << (t.bit - 1)) ? "0" : "1";
    const auto texts = run(rig, RouteSet::Activation, diagram::KindSxBit, t.address, onTurnout + value);
    EXPECT_NE(texts.line.shown.find("<203> 001 <781>V200"), std::string::npos) << texts.line.shown;
    EXPECT_TRUE(rig.queued().empty());
    EXPECT_EQ(rig.image(t.busLine, t.address), before);
    EXPECT_NE(std::find(rig.host.operationLog.begin(), rig.host.operationLog.end(), "<203> 001 <781>V200"),
              rig.host.operationLog.end());

    // The bit of a turnout its own requester holds is written.
    kvtest::held(rig.layout.turnouts[1].requestLoco) = "FS003";
    run(rig, RouteSet::Activation, diagram::KindSxBit, t.address, onTurnout + value);
    EXPECT_EQ(rig.queued().size(), 1u);
}

// The desk takes an SX-bit element's text as the route editor shows and saves it: a bus
// that is not a digit is line 1; a text that names no bit sets nothing.
TEST(RouteElement, SxBitTextIsReadAsTheEditorShowsIt)
{
    RouteRig rig;
    const auto texts = run(rig, RouteSet::Activation, diagram::KindSxBit, 40, "3%x%1");
    EXPECT_EQ(texts.line.shown, "<229>  \n040  \n<344>1,  <211>: 40,  <244>: 3 -> 1");
    ASSERT_EQ(rig.queued().size(), 1u);
    EXPECT_EQ(rig.queued()[0].line, 1);
    EXPECT_EQ(rig.queued()[0].value, 4);
    EXPECT_EQ(rig.image(0, 40), 0);
    for (const char *bad : {"3%1%x", "x%1%1", "31%1", "3%1%11", "0%1%1", "3%1%2"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run(rig, RouteSet::Activation, diagram::KindSxBit, 41, bad).line.shown,
                  std::string("<229>  \n041  \n") + bad);
        EXPECT_EQ(rig.queued().size(), 1u);
        EXPECT_EQ(rig.image(1, 41), 0);
        EXPECT_EQ(rig.image(0, 41), 0);
    }
}

TEST(RouteElement, PauseLocoSoundCrossingAndOtherRoute)
{
    RouteRig rig;
    rig.host.logOn = true;
    const int64_t now = rig.clock.nowMs();
    EXPECT_EQ(run(rig, RouteSet::Activation, diagram::KindPause, 2500, "").line.shown, "<131>\n \n<336>2.5<337>");
    EXPECT_EQ(rig.layout.routes[3].dueTick, now + 2500);
    EXPECT_EQ(run(rig, RouteSet::Deactivation, diagram::KindPause, 2500, "").line.shown, "<131>\n\n <336>2.50<337>");
    // 40000 ms is taken by its low 16 bits, as the step passes it: no wait at all.
    run(rig, RouteSet::Activation, diagram::KindPause, int16_t(40000), "");
    EXPECT_LT(rig.layout.routes[3].dueTick, now);

    rig.host.locos["V200"] = RouteLoco { "V200", 0, 37, 5, 0, 0 };
    rig.host.lDelay = 2;
    EXPECT_EQ(run(rig, RouteSet::Activation, diagram::KindLoco, 7, "V200").line.filed, "Lok\nV200\nfahren auf Fahrstufe 07");
    EXPECT_EQ(rig.host.drives, std::vector<std::string> { "V200 7 7" });
    // The operation log's line in the desk's German.
    rig.host.texts = &rig.desk.texts;
    EXPECT_EQ(run(rig, RouteSet::Activation, diagram::KindLoco, 7, "E94").line.filed, "Lok\nE94\n-nicht gefunden-");
    EXPECT_EQ(rig.host.operationLog.back(), "Lok E94 nicht gefunden (Fahrstrasse 3)");
    rig.host.texts = nullptr;

    rig.host.soundFiles.insert("horn.wav");
    EXPECT_EQ(run(rig, RouteSet::Activation, diagram::KindSound, 0, "horn").line.filed, "Sound  \n\nhorn.wav abspielen");
    EXPECT_EQ(run(rig, RouteSet::Activation, diagram::KindSound, 0, "HORN.WAV").line.filed,
        "Sound  \n\nHORN.WAV -nicht gefunden-");
    EXPECT_EQ(rig.host.operationLog.back(), "<492>HORN.WAV<493>");

    // Level crossing 1 closed: its barrier button 534 on.
    EXPECT_EQ(run(rig, RouteSet::Activation, diagram::KindLevelCrossing, 1, "0").line.filed, "<225>  \n001  \nzu");
    EXPECT_EQ(rig.layout.buttons[diagram::barrierButton(1)].state, 1);

    // Route 1 set; an element releases it at once; the route cannot request itself.
    rig.runner.RequestRouteActivation(1, 1, 0, "", 0);
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));
    EXPECT_EQ(run(rig, RouteSet::Activation, diagram::KindOtherRoute, 1, "0").line.filed, "freigeben");
    EXPECT_EQ(rig.state(1), RouteIdle);
    EXPECT_EQ(rig.blockState(3), 0);
    EXPECT_EQ(run(rig, RouteSet::Activation, diagram::KindOtherRoute, 1, "1").line.filed, "anfordern");
    EXPECT_EQ(rig.state(1), RouteRequestedManual);
    EXPECT_EQ(run(rig, RouteSet::Activation, diagram::KindOtherRoute, 3, "1").line.filed,
        "anfordernEigene-Staße: Anfordern nicht möglich");
    EXPECT_EQ(rig.state(3), RouteIdle);
    EXPECT_EQ(run(rig, RouteSet::Deactivation, diagram::KindOtherRoute, 3, "0").line.filed, "Eigene-Staße: nicht möglich");
}

TEST(RouteActivationStep, WaitsForItsDueTickAndCountsItsSteps)
{
    RouteRig rig;
    diagram::Route &r = rig.layout.routes[1];
    kvtest::held(r.state) = RouteRequestedManual;
    ASSERT_EQ(rig.runner.CheckRouteRequest(1, ""), 1);
    kvtest::held(r.dueTick) = rig.clock.nowMs() + 1;
    const size_t lines = rig.sink.lines.size();
    rig.runner.RouteActivationStep(1, "FS001");
    EXPECT_EQ(rig.sink.lines.size(), lines);
    EXPECT_EQ(rig.runner.activationStepCounter(), 1);
    EXPECT_EQ(r.activationCursor, r.firstActivationElement);

    // Block 3 reserved (4) becomes requested (2); its line carries the counter.
    rig.tick(2);
    rig.host.traceOn = true;
    rig.runner.RouteActivationStep(1, "FS001");
    EXPECT_EQ(rig.blockState(3), 2);
    EXPECT_EQ(rig.sink.lines.back(), "12:34:56\n001/01\n<357>\n<202>  \n003  \n<333>");
    ASSERT_FALSE(rig.host.deskTrace.empty());
    const std::string &desk = rig.host.deskTrace.back();
    const std::string tail = ", <1185>, <1382>";
    EXPECT_EQ(desk.substr(desk.size() - tail.size()), tail);
    EXPECT_EQ(rig.host.netMessages.back(), "3 2 FS001");

    // A block occupied after the check is requested and occupied; the counter wraps at 127.
    kvtest::held(rig.layout.blocks[1].state) = 5;
    rig.runner.setActivationStepCounter(-128);
    rig.runner.RouteActivationStep(1, "FS001"); // W1 already straight
    rig.runner.RouteActivationStep(1, "FS001"); // block 1
    EXPECT_EQ(rig.blockState(1), 3);
    EXPECT_EQ(rig.sink.lines.back().substr(9, 7), "001/-1\n");
    EXPECT_TRUE(rig.drawer.drew("block 1 colour 3"));
}

TEST(RouteDeactivationStep, RouteWithoutDeactivationElementsCompletesAtOnce)
{
    RouteRig rig;
    // Route 1 with its deactivation set taken away.
    diagram::Route &r = rig.layout.routes[1];
    r.firstDeactivationElement = 0;
    kvtest::held(r.state) = RouteDeactivatingManual;
    kvtest::held(r.deactivationCursor) = 0;
    rig.runner.RouteDeactivationStep(1, "FS001");
    EXPECT_EQ(r.state, RouteReleaseManual);
    ASSERT_EQ(rig.sink.lines.size(), 1u);
    EXPECT_EQ(rig.sink.lines[0], "12:34:56\n001\n<345>\n<303>\n001\n<346>");

    // A deactivation block element requests a free block for the route.
    rig.host.logOn = true;
    kvtest::held(rig.layout.routes[2].state) = RouteDeactivatingManual;
    rig.layout.deactivationElements.push_back({ 2, diagram::KindBlock, 5, "" });
    kvtest::held(rig.layout.routes[2].deactivationCursor) = int32_t(rig.layout.deactivationElements.size());
    rig.runner.RouteDeactivationStep(2, "FS002");
    EXPECT_EQ(rig.blockState(5), 2);
    EXPECT_TRUE(rig.drawer.drew("block 5 colour 2"));
    EXPECT_EQ(rig.host.objectLog.back(), "Fahrstrasse 002 ausführen (deaktivieren), Lok FS002, Block 005 -> anfordern    Lok: FS002");
    // It was the last element of the list: the completion follows in the same call.
    EXPECT_EQ(rig.state(2), RouteReleaseManual);
}
