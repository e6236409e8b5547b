// The bus evaluation builds an object protocol line only for a reader: with the protocol off it
// neither asks whether the protocol follows an object nor looks up a desk text; on for another
// object it asks, and builds nothing; following the object it logs the line in both forms.
#include "ReplayHarness.h"

#include <gtest/gtest.h>

using namespace buslink;
using namespace buslink::test;

namespace {

// One object of each kind the evaluation logs, each on an address of its own on line 1.
diagram::Layout protocolLayout()
{
    Fixture f;
    f.block(1, 1, 10, 1, "G1");
    f.turnout(1, 1, 12, 1, "W1");
    f.turnout(2, 1, 14, 1, "W2").feedbackAddress = 15;
    f.signal(1, 4, 1, 20, 3);
    f.button(1, 1, 30, 1, "Ausfahrt").resetTime = 500;
    // Multi button 3 and button 6 of group 1.
    diagram::PushButton &multi = f.button(3, 1, 31, 0, "Bild");
    multi.onPattern = "1X0X1111";
    multi.stateMask = "11111111";
    multi.group = 1;
    diagram::PushButton &member = f.button(6, 1, 35, 0, "Zwei");
    member.onPattern = "0000000X";
    member.stateMask = "11111111";
    member.group = 1;
    f.led(1, 1, 32, 1, "Besetzt");
    return f.layout;
}

enum class Watch { Off, OtherObject, ThisObject };

// What one evaluation did, apart from the object protocol.
struct Effects {
    std::vector<std::string> drawn, switched, queued;   // queued: "line:address=value"
};

} // namespace

TEST(EvaluationObjectProtocol, LinesAreBuiltOnlyForTheFollowedObject)
{
    struct Case {
        const char *kindWord;
        int number;
        int address;
        int value;   // the byte the bus reports (from 0)
        std::vector<std::string> filed, shown;   // shown in English
    };
    const Case cases[] = {
        {"Block", 1, 10, 0x01,
         {"Block 001  (1:010:1),  phy. bit = belegt -> Block: frei      -> belegt"},
         {"Block 001  (1:010:1),  phys. bit = occupied -> Block: free      -> occupied"}},
        {"Weiche", 1, 12, 0x01,
         {"Weiche 001  (1:012:1), phy. bit 1, -dreh -umdrehen -> ab"},
         {"Turnout 001  (1:012:1), phys. bit 1, -dreh -umdrehen -> diverging"}},
        {"Weiche", 2, 14, 0x01,
         {"Weiche 002  (1:014:1),  wurde gestellt, phy. Bit 1 (-wd, -gwd)  -> ab"},
         {"Turnout 002  (1:014:1),  was set, phys. bit 1 (-wd, -gwd)  -> diverging"}},
        {"Weiche", 2, 15, 0x01,
         {"Weiche 002  (1:015:1),  Rückmeldung, phy. Bit 1 (-wd)  -> gerade"},
         {"Turnout 002  (1:015:1),  feedback, phys. bit 1 (-wd)  -> straight"}},
        {"Signal", 1, 20, 0x04,
         {"Signal 001  (1:020:3),  wurde gestellt.  Bit(s) 01 - > HP1"},
         {"Signal 001  (1:020:3),  was set.  Bit(s) 01 - > HP1"}},
        {"Taster", 1, 30, 0x01,
         {"Taster 001  (1:030:1),  wurde gestellt.  Bit 1  -> ein, Rückstellzeit 500"},
         {"Button 001  (1:030:1),  was set.  Bit 1  -> on, reset time 500"}},
        // Every member of the group gives a line, also one that stays as it was.
        {"Taster", 3, 31, 0x8F,
         {"Taster-Multi 003  (1:031:1),  wurde gestellt   -> ein", "Taster-Multi 003  (1:031:1),  wurde gestellt   "},
         {"Multi button 003  (1:031:1),  was set   -> on", "Multi button 003  (1:031:1),  was set   "}},
        {"LED", 1, 32, 0x01,
         {"LED 001  (1:032:1),  wurde gestellt.  Bit: 1   -> ein"},
         {"LED 001  (1:032:1),  was set.  Bit: 1   -> on"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filed.front());
        std::vector<Effects> effects;
        for (const Watch watch : {Watch::Off, Watch::OtherObject, Watch::ThisObject}) {
            SCOPED_TRACE(int(watch));
            ReplayHarness rig;
            rig.load(protocolLayout());
            rig.desk.useLanguage(2);
            rig.desk.followAll = false;
            if (watch == Watch::OtherObject)
                rig.desk.followed = {{c.kindWord, c.number + 1}};
            else if (watch == Watch::ThisObject)
                rig.desk.followed = {{c.kindWord, c.number}};
            rig.forget();
            rig.desk.textsLooked = 0;
            rig.desk.followsAsked = 0;

            ASSERT_TRUE(rig.fromBus(1, c.address, c.value));
            Effects &done = effects.emplace_back(Effects{rig.drawer.calls, rig.switching.calls, {}});
            for (const BusWrite &w : rig.queued())
                done.queued.push_back(std::to_string(w.line) + ":" + std::to_string(w.address) + "="
                                      + std::to_string(w.value));
            switch (watch) {
            case Watch::Off:
                EXPECT_EQ(rig.desk.followsAsked, 0);
                EXPECT_EQ(rig.desk.textsLooked, 0);
                EXPECT_TRUE(rig.desk.objectLog.empty());
                break;
            case Watch::OtherObject:
                EXPECT_GT(rig.desk.followsAsked, 0);
                EXPECT_EQ(rig.desk.textsLooked, 0);
                EXPECT_TRUE(rig.desk.objectLog.empty());
                break;
            case Watch::ThisObject:
                EXPECT_GT(rig.desk.textsLooked, 0);
                EXPECT_EQ(rig.desk.objectLog, c.filed);
                EXPECT_EQ(rig.desk.objectLogShown, c.shown);
                break;
            }
        }
        // The object follows the bus alike whoever watches.
        for (const Effects &e : effects) {
            EXPECT_EQ(e.drawn, effects.front().drawn);
            EXPECT_EQ(e.switched, effects.front().switched);
            EXPECT_EQ(e.queued, effects.front().queued);
        }
    }
}
