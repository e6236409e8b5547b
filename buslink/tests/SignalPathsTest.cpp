// Every path that sets a signal writes the same bits for what the signal is to show, for
// every type with and without inversion, and no path lets a signal over an occupied block
// show proceed.
#include "buslinktest/LinkAccess.h"
#include "kvtest/HeldFields.h"
#include "RouteTestRig.h"

#include "diagram/SignalBits.h"

#include "buslink/Interlocking.h"

#include <gtest/gtest.h>

namespace signal_paths_test {

using namespace buslink;
using namespace buslink::test;
using namespace diagram;

namespace {

enum class Path { Click, Route, Batch, BlockEvaluation, AutomaticSignals };

const char *pathName(Path p)
{
    switch (p) {
    case Path::Click: return "click";
    case Path::Route: return "route";
    case Path::Batch: return "batch";
    case Path::BlockEvaluation: return "block evaluation";
    default: return "automatic signals";
    }
}

// Block 1 on line 1, address 10, bit 1; signal 1 of the type on line 1, address 20, bits 1
// (and 2) guarding it.
struct SignalRig : RouteRig {
    SignalRig(int type, bool inverted)
        : RouteRig(false)
    {
        Fixture f;
        f.block(1, 1, 10, 1, "B1");
        diagram::Signal &s = f.signal(1, type, 1, 20, 1, "S1");
        s.block = 1;
        s.inverted = inverted ? 0x80 : 0;
        load(f.layout);
        runner.layoutLoaded();
    }
    int pattern() const { return image(1, 20) & (SignalUsesTwoBits(layout.signals[1].type) ? 0b11 : 0b01); }
    // Shows `shown` on the bus and in the record, as if set earlier.
    void startAt(int shown)
    {
        tick(300); // past the echo lock of the last write
        diagram::Signal &s = layout.signals[1];
        kvtest::held(s.aspect) = int8_t(signalAspectFor(s.type, s.inverted != 0, shown));
        const int value = withSignalBits(image(1, 20), s, s.aspect);
        ASSERT_TRUE(fromBus(1, 20, value));
        kvtest::held(s.aspect) = int8_t(signalAspectFor(s.type, s.inverted != 0, shown)); // the evaluation may name it 4
    }
    void automatic(bool on)
    {
        settings.autoSignals = on;
        switchSettings.autoSignals = on;
        switchSettings.sigSchalten = 1;
    }
};

} // namespace

TEST(SignalPaths, EveryPathWritesTheRuleAndNoneShowsProceedOverAnOccupiedBlock)
{
    const Path paths[] = { Path::Click, Path::Route, Path::Batch, Path::BlockEvaluation, Path::AutomaticSignals };
    for (int type = 1; type <= 7; ++type)
        for (bool inverted : { false, true }) {
            SignalRig rig(type, inverted);
            for (bool occupied : { false, true })
                for (Path path : paths)
                    for (int wanted : { int(ShownHp0), int(ShownHp1) }) {
                        const bool automaticPath = path == Path::BlockEvaluation || path == Path::AutomaticSignals;
                        // The automatic signals ask for what the block says.
                        if (automaticPath && wanted != (occupied ? ShownHp0 : ShownHp1))
                            continue;
                        SCOPED_TRACE(std::string(pathName(path)) + ", type " + std::to_string(type)
                            + (inverted ? ", inverted" : "") + (occupied ? ", occupied" : ", free") + ", asks for "
                            + (wanted == ShownHp0 ? "HP0" : "HP1"));
                        rig.automatic(false);
                        const int opposite = wanted == ShownHp0 ? ShownHp1 : ShownHp0;
                        if (path == Path::BlockEvaluation) {
                            // The block changes while the signal shows the other aspect.
                            rig.startAt(opposite);
                            ASSERT_TRUE(rig.setBit(1, 10, 1, !occupied));
                            rig.automatic(true);
                            ASSERT_TRUE(rig.setBit(1, 10, 1, occupied));
                        } else {
                            ASSERT_TRUE(rig.setBit(1, 10, 1, occupied));
                            rig.startAt(opposite);
                        }
                        diagram::Signal &s = rig.layout.signals[1];
                        switch (path) {
                        case Path::Click:
                            // Types 1..5 show HP0 on lamp 0 and HP1 on lamp 1; the distant
                            // signals expect stop on lamp 2 and proceed on lamp 1.
                            rig.outputs.signals.HandleSignalClick(1, wanted == ShownHp1 ? 1 : type >= 6 ? 2 : 0,
                                false, false);
                            break;
                        case Path::Route: {
                            // The route has reserved the block the signal guards.
                            diagram::Block &guarded = rig.layout.blocks[size_t(diagram::signalGuardedBlock(rig.layout, s))];
                            buslink::InterlockingTestAccess(rig.layout).reserveBlock(guarded, occupied ? 3 : 2, "FS001", 1, false);
                            RouteStepTexts texts;
                            rig.runner.RunRouteElement(RouteSet::Activation, 1, diagram::KindSignal, 1,
                                wanted == ShownHp0 ? "0" : "1", "FS001", texts);
                            break;
                        }
                        case Path::Batch:
                            rig.outputs.signals.startBatch(wanted == ShownHp0 ? 0 : 1);
                            for (int i = 0; i < 10 && rig.outputs.signals.batch().active; ++i) {
                                rig.tick(300);
                                rig.outputs.signals.SwitchAllSignalsStep();
                            }
                            break;
                        case Path::AutomaticSignals:
                            rig.automatic(true);
                            rig.outputs.signals.UpdateAutomaticSignals(0);
                            rig.outputs.signals.ProcessDelayedSignalAspects();
                            break;
                        case Path::BlockEvaluation:
                            break;
                        }
                        rig.drain();
                        const int shown = occupied ? ShownHp0 : wanted;
                        EXPECT_EQ(rig.pattern(), signalBusPattern(type, inverted, shown));
                        EXPECT_EQ(signalShown(type, inverted, s.aspect), shown);
                        if (occupied)
                            EXPECT_FALSE(signalShowsProceed(type, inverted, s.aspect));
                    }
        }
}

TEST(SignalPaths, StaleDelayedProceedFollowsTheBlockAsItIsWhenDue)
{
    // The automatic signals scheduled HP1 while the block was free; a loco entered before it
    // fell due. The signal stays at HP0.
    SignalRig rig(2, true);
    rig.startAt(ShownHp0);
    rig.automatic(true);
    rig.switchSettings.sigZeit = 2.0;
    rig.outputs.signals.UpdateAutomaticSignals(0);
    ASSERT_EQ(rig.outputs.signals.delayedAspects().size(), 1u);
    rig.settings.autoSignals = false; // the block's own evaluation does not switch it
    ASSERT_TRUE(rig.setBit(1, 10, 1, true));
    rig.tick(2500);
    rig.outputs.signals.ProcessDelayedSignalAspects();
    rig.drain();
    EXPECT_TRUE(rig.outputs.signals.delayedAspects().empty());
    EXPECT_EQ(signalShown(2, true, rig.layout.signals[1].aspect), ShownHp0);
    EXPECT_EQ(rig.pattern(), 0b01); // inverted: the bit set is HP0
}

TEST(SignalAspectRule, InversionReversesTheBitsOfWhatTheTypeCanShow)
{
    struct Case {
        int type;
        bool inverted;
        int hp0, hp1, hp2, sh1; // bus patterns, -1 when the type cannot show it
    };
    const Case cases[] = {
        // One bit: HP0 and HP1 only, whatever the inversion.
        { 1, false, 0b00, 0b01, -1, -1 },
        { 2, false, 0b00, 0b01, -1, -1 },
        { 1, true, 0b01, 0b00, -1, -1 },
        { 2, true, 0b01, 0b00, -1, -1 },
        { 5, true, 0b01, 0b00, -1, -1 },
        { 7, true, 0b01, 0b00, -1, -1 },
        { 3, false, 0b00, 0b01, 0b11, -1 },
        { 4, false, 0b00, 0b01, 0b11, 0b10 },
        { 3, true, 0b11, 0b10, 0b00, -1 },
        { 4, true, 0b11, 0b10, 0b00, 0b01 },
        { 6, false, 0b00, 0b01, 0b11, -1 },
        { 6, true, 0b11, 0b10, 0b00, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + (c.inverted ? " inverted" : ""));
        const int expected[4] = { c.hp0, c.hp1, c.hp2, c.sh1 };
        for (int shown = ShownHp0; shown <= ShownSh1; ++shown) {
            EXPECT_EQ(signalBusPattern(c.type, c.inverted, shown), expected[shown]) << shown;
            const int aspect = signalAspectFor(c.type, c.inverted, shown);
            if (aspect < 0)
                continue;
            // What the bits say when read back is what was asked for.
            if (SignalUsesTwoBits(c.type) || shown <= ShownHp1) {
                const int read = signalAspectFromPattern(c.type, signalAspectPattern(aspect));
                EXPECT_EQ(signalShown(c.type, c.inverted, read), shown) << shown;
            }
        }
    }
}

} // namespace signal_paths_test

namespace signal_paths_test {

// A write going out over a signal whose guarded block a train entered since sends the signal
// at stop; it tells a refusal only where the write (or one merged into it) set the signal's
// proceed itself, not where it carries a proceed from before it that no one asked for here
// (another signal of the byte, a release's stop).
TEST(SignalPaths, AWriteCarryingAnEarlierProceedStopsItWithoutARefusal)
{
    struct Case {
        const char *what;
        bool proceedBefore;   // signal 2 (1:20 bits 2 and 3) at proceed in the byte before the write
        bool setsProceed;     // the write itself clears signal 2
        bool merged;          // a write merged into it cleared signal 2
        bool refusal;
    } cases[] = {
        {"carried from before", true, false, false, false},
        {"set by the write", false, true, false, true},
        {"set by a merged write", true, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RouteRig rig;
        const Signal &s = rig.layout.signals[2];
        const int proceed = signalAspectFor(s.type, s.inverted != 0, ShownHp1);
        const int stop = signalAspectFor(s.type, s.inverted != 0, ShownHp0);
        const int withProceed = withSignalBits(0, s, proceed), withStop = withSignalBits(0, s, stop);
        kvtest::held(rig.layout.blocks[2].state) = 1;   // a train entered block 2
        BusWrite w{1, 20, (c.proceedBefore || c.setsProceed ? withProceed : withStop) | 0x01, 0, 0, 0, 0};
        w.queuedOver(c.proceedBefore ? withProceed : withStop, 0);
        if (c.merged)
            w.earlier.push_back({signalBitMask(s), "", 0, 0, false});
        std::vector<GateAnswer> refused;
        const int sent = rig.evaluator.valueToSend(w, refused);
        EXPECT_EQ(signalAspectFromByte(s, sent), stop);
        EXPECT_EQ(sent & 0x01, 0x01) << "the write's own bit goes out";
        EXPECT_EQ(refused.size(), c.refusal ? 1u : 0u);
    }
}

} // namespace signal_paths_test
