/*
 * Runs the loco control against fakes that record the calls made to them and answer with values a
 * test has set. The bus, ramps, automatic runs and commands share one fake clock, so a test
 * decides when time passes. A test fills the timetable with line, gives a sequence its turns with
 * turn, and serves the ramps with runFor or by its own calls. A turn does not serve ramps or
 * advance the clock, so a test that waits for something has to do both between turns.
 */
#pragma once

// A fake bus link and command station, fake throttles and desk services, and the loco
// control built on them: ramps, automatic runs and the timetable's loco commands.
#include "kvtest/HeldFields.h"
#include "automation/AutoDrives.h"
#include "automation/LocoList.h"
#include "automation/SpeedRamps.h"
#include "automation/TimetableLocos.h"
#include "TimetableFixture.h"
#include "common/LanguageTexts.h"
#include "common/Log.h"
#include "diagram/Layout.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace automation::test {

struct Written {
    int address, value;
    int64_t at;
    std::string kind;   // "ramp", "timetable", "decoupling"
    // Compares all four fields, so a byte written at the wrong time or by the wrong path does not
    // match.
    bool operator==(const Written &) const = default;
};

struct SlotCommand {
    int code, slot, value, owner;
    int64_t at;
};

struct FakeLocoBus final : LocoBus {
    explicit FakeLocoBus(platform::Clock &c) : clock(c) {}
    platform::Clock &clock;
    // Bytes by (bus line, address); an address that was not set reads as 0.
    std::map<std::pair<int, int>, int> image;
    std::vector<Written> writes;
    std::vector<SlotCommand> commands;
    // Indexed without a range check, so the slots used in tests must lie between 0 and 31.
    std::array<SlotValues, 32> slots{};
    std::map<std::pair<int, int>, int> registered;   // (address, format) -> slot
    // With false a log-on request fails without a refusal, like a station that does not answer.
    bool acceptLogOn = true;
    std::vector<std::pair<int, int>> logOns;          // (address, sequence)
    std::function<void(int sequence)> refuse;         // a refusal reported while logging on
    int delayedServed = 0;

    int busValue(int line, int address) const override
    {
        auto it = image.find({line, address});
        return it == image.end() ? 0 : it->second;
    }
    void store(int address, int value, const char *kind)
    {
        image[{0, address}] = value;
        writes.push_back({address, value, clock.nowMs(), kind});
    }
    void writeRampByte(int a, int v) override { store(a, v, "ramp"); }
    void writeTimetableByte(int a, int v, int, int) override { store(a, v, "timetable"); }
    void writeDecouplingByte(int a, int v) override { store(a, v, "decoupling"); }
    // Each command is recorded, but only a speed changes the slot: the low seven bits are replaced
    // and bit 0x80 stays, so a slot at 0x85 that gets speed 3 then holds 0x83.
    void queueSlotCommand(int code, int slot, int value, int owner) override
    {
        commands.push_back({code, slot, value, owner, clock.nowMs()});
        // The station takes a speed at once (the next frame shows it).
        if (code == SlotSpeed)
            slots[size_t(slot)].speed = (slots[size_t(slot)].speed & 0x80) | (value & 0x7F);
    }
    SlotValues slotValues(int slot) const override { return slots[size_t(slot)]; }
    // Tests fill this table themselves; a log-on request does not add to it. A loco that is not in
    // it has kNoSlot.
    int registeredSlot(int address, int format) const override
    {
        auto it = registered.find({address, format});
        return it == registered.end() ? kNoSlot : it->second;
    }
    // The request is recorded before it is answered, so refused ones count too. The refusal is
    // reported while the caller is still inside this call. An accepted request brings no slot by
    // itself: the test has to enter it in registered and call sequenceLoggedOn.
    bool registerLoco(int address, int, const std::string &, int sequence) override
    {
        logOns.push_back({address, sequence});
        if (refuse) {
            refuse(sequence);
            return false;
        }
        return acceptLogOn;
    }
    std::map<int, int> slotSequence, slotOwner;
    void setSlotSequence(int slot, int sequence) override { slotSequence[slot] = sequence; }
    void setSlotOwner(int slot, int throttle) override { slotOwner[slot] = throttle; }
    void serveDelayedResets() override { ++delayedServed; }

    std::vector<int> speedsSent() const
    {
        std::vector<int> out;
        for (const SlotCommand &c : commands)
            if (c.code == SlotSpeed)
                out.push_back(c.value);
        return out;
    }
};

struct FakeThrottles final : LocoThrottles {
    // The same answer is given for any address, slot or loco name; 0 means no throttle.
    int onAddress = 0, onSlot = 0, withLoco = 0;
    // One list for all the calls, so their order can be checked too, as in "hold 1 500" for
    // throttle 1 until time 500.
    std::vector<std::string> calls;
    int throttleOnAddress(int) const override { return onAddress; }
    int throttleOnSlot(int, bool) const override { return onSlot; }
    int throttleWithLoco(const std::string &) const override { return withLoco; }
    void rampStepShown(int t, int step, bool) override { calls.push_back("shown " + std::to_string(t) + " " + std::to_string(step)); }
    void throttleRampFinished(int t) override { calls.push_back("finished " + std::to_string(t)); }
    void throttleRampTakenOver(int t) override { calls.push_back("taken " + std::to_string(t)); }
    void setThrottleTarget(int t, int step) override { calls.push_back("target " + std::to_string(t) + " " + std::to_string(step)); }
    void holdThrottleKeys(int t, int64_t until) override { calls.push_back("hold " + std::to_string(t) + " " + std::to_string(until)); }
};

// One object serves as command services, host of the automatic runs and log. Lines from log and
// writeOperationLog end up in the same list, in the order they came.
struct FakeDesk final : LocoCommandServices, AutoDriveHost, common::LogSink {
    std::vector<std::string> logLines, objectLines, whistles;
    diagram::Layout layoutData;
    bool sound = false;
    int lDelay = 0;
    std::vector<int> nameWindows;
    AutoDriveSettings settings;
    std::vector<std::string> routeRequests;
    std::map<int, bool> occupied;

    void log(const std::string &line) override { logLines.push_back(line); }
    // The shipped texts when a test loads them, else "T" + the number.
    const common::LanguageTexts *texts = nullptr;
    std::string uiText(int n) const override { return texts ? texts->uiText(n) : "T" + std::to_string(n); }
    void writeOperationLog(const std::string &text) override { logLines.push_back(text); }
    const diagram::Layout *layout() const override { return &layoutData; }
    // Object lines are kept for this loco alone, so a test that checks objectLines has to drive BR
    // 218.
    bool objectLogFollowsLoco(const std::string &name) const override { return name == "BR 218"; }
    void logObjectEvent(const buslink::TraceText &text) override { objectLines.push_back(text.filed); }
    bool soundAvailable() const override { return sound; }
    void playWhistle(const std::string &file) override { whistles.push_back(file); }
    int locoDelaySetting() const override { return lDelay; }
    void openLocoNameWindow(int s) override { nameWindows.push_back(s); }

    // A number below 1 or past the end gives -1. The route functions below index directly and need
    // a route that exists.
    int routeState(int route) const override
    {
        return route >= 1 && size_t(route) < layoutData.routes.size() ? layoutData.routes[size_t(route)].state : -1;
    }
    void acknowledgeRefusal(int route) override { kvtest::held(layoutData.routes[size_t(route)].state) = 0; }
    int routeTargetBlock(int route) const override { return layoutData.routes[size_t(route)].lastBlock; }
    std::string routeRequester(int route) const override { return layoutData.routes[size_t(route)].requester; }
    // As the desk's route core: an activation request is accepted for an idle route only.
    bool requestRoute(int route, bool activate, const std::string &loco) override
    {
        // Recorded before the decision, so refused requests appear as well.
        routeRequests.push_back(std::to_string(route) + (activate ? " set " : " release ") + loco);
        int8_t &state = kvtest::held(layoutData.routes[size_t(route)].state);
        // A release is recorded but changes nothing here and returns false. An accepted activation
        // moves the state from 0 to 2, so a second one is refused until the state is back at 0.
        if (!activate || state != 0)
            return false;
        state = 2;
        return true;
    }
    bool blockOccupied(int block) const override
    {
        // A block that no test has set is free.
        auto it = occupied.find(block);
        return it != occupied.end() && it->second;
    }
    AutoDriveSettings autoDriveSettings() const override { return settings; }

    bool logged(const std::string &part) const
    {
        for (const auto &l : logLines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// A loco of the list: decoder format 0 drives it by its SX1 byte, any other through a slot.
inline LocoEntry locoEntry(const std::string &name, int sxAddress, int format = 0, int decoderAddress = 0,
                           double kmhPerStep = 10)
{
    LocoEntry e;
    e.name = name;
    e.sxAddress = sxAddress;
    e.decoderFormat = format;
    e.decoderAddress = decoderAddress;
    // Tests of the speed delay count on this 4.
    e.ownDelay = 4;
    // Step s stands for s times kmhPerStep, so with 10 the table runs from 10 km/h at step 1 to
    // 310 at step 31. Entry 0 keeps its default.
    for (int s = 1; s <= 31; ++s)
        e.speedTable[size_t(s)] = kmhPerStep * s;
    return e;
}

class LocoDriveTest : public ::testing::Test {
protected:
    LocoDriveTest()
    {
        // Ten entries make the numbers 0 to 9 valid for blocks, routes and displays.
        desk.layoutData.blocks.resize(10);
        desk.layoutData.routes.resize(10);
        desk.layoutData.displays.resize(10);
        locos.entries().push_back(locoEntry("BR 218", 20));
        locos.entries().push_back(locoEntry("V 100", 0, 3, 100));   // DCC
        locos.entries().push_back(locoEntry("ICE 3", 0, 1, 4711));  // SX2
        // Sequences 1 and 2 start without a slot, so a loco that needs one is logged on first
        // unless the test gives the sequence a slot.
        model.sequences[1].slot = kNoSlot;
        model.sequences[2].slot = kNoSlot;
    }

    // Adds a line to the timetable; its Lok parameter is p2.
    TimetableAction &line(int s, int l, int id, const std::string &p1 = "", const std::string &p2 = "",
                          const std::string &p3 = "", int thenLine = 0, int elseLine = 0)
    {
        // The parser's result is dereferenced at once, so the line has to be one that it accepts.
        return *model.ParseTimetableLine(actionLine(s, l, "G", "C", id, p1, p2, p3, thenLine, elseLine, 124), nullptr);
    }
    // One turn of sequence s as the interpreter gives it: the executor, then the advance.
    template <typename Execute>
    bool turnWith(int s, Execute &&execute)
    {
        // A reference into the model, so the advance below is seen by the next turn.
        int16_t &pc = model.sequences[size_t(s)].programCounter;
        TimetableAction *a = model.at(s, pc);
        // Without an action at the counter nothing runs and the counter stays where it is.
        if (!a)
            return false;
        // The command clears this to keep the sequence on its line, so a command that leaves it
        // alone is finished in one turn.
        bool advance = true;
        TimetableLocoCommands::Step step{*a, s, pc, advance};
        execute(step);
        if (advance)
            pc = int16_t(pc + 1 > kLastLine ? 1 : pc + 1);
        return advance;
    }
    bool turn(int s)
    {
        return turnWith(s, [this](TimetableLocoCommands::Step &step) {
            const int id = step.action.commandId;
            // The commands that set a loco name, 51 to 54, have an executor of their own; all the
            // others go to the general one.
            if (id >= 51 && id <= 54)
                commands.ExecuteLocoNameCommand(step);
            else
                commands.ExecuteLocoCommand(step);
        });
    }
    // The ramps are served before each step of the clock, so runFor(10) serves them ten times and
    // the moment at its end is left for the next call.
    void runFor(int64_t ms, int64_t stepMs = 1)
    {
        for (int64_t t = 0; t < ms; t += stepMs) {
            ramps.RunSpeedRamps();
            clock.advance(stepMs);
        }
    }

    // Members are built in the order they are declared, and later ones take the earlier ones in
    // their constructors. A member therefore has to stay below those it uses.
    platform::FakeClock clock;
    FakeLocoBus bus{clock};
    FakeThrottles throttles;
    FakeDesk desk;
    // The texts are asked from the desk at each call, so a test can still set desk.texts after the
    // list has been built.
    LocoList locos{[this](int n) { return desk.uiText(n); }, desk};
    TimetableModel model;
    SpeedRamps ramps{bus, throttles, clock};
    AutoDrives autoDrives{desk, locos, ramps, bus, clock};
    TimetableLocos commands{{model, locos, bus, throttles, ramps, autoDrives, desk, clock}};
};

} // namespace automation::test
