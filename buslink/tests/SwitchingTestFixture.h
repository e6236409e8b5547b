/*
 * Runs the switching code and the evaluation against each other in memory. A test places objects
 * with the add functions, calls buildIndex(), and then either commands the switching code through
 * outputs or feeds in a byte with fromBus(). A command passes through EvaluatedSwitchBus, built
 * over the fake bus and the evaluator, so its write can change the image and the shown positions
 * within the same call. The evaluator reaches back into outputs, so an arriving byte can cause
 * further writes. Results are read from the layout and from the lists the fakes fill.
 */
#pragma once

// A layout built in code, wired to the real evaluation of bus changes and the switching code,
// with a fake bus that records every write and recording hosts.

#include "NetMessageRecord.h"
#include "ShippedTexts.h"

#include "buslink/AddressIndex.h"
#include "buslink/BusEvaluator.h"
#include "buslink/LayoutOutputs.h"
#include "buslinktest/LinkAccess.h"

#include "diagram/Layout.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <map>
#include <set>
#include <vector>

namespace buslink::switchtest
{

class FakeBus final : public BusAccess
{
public:
    explicit FakeBus(platform::Clock &clock)
        : m_clock(clock)
    {
    }
    int imageValue(int line, int address) const override { return image.get(line, address); }
    // A byte a write still waits to bring, where a test sets one.
    int valueToBe(int line, int address) const override
    {
        const auto it = waiting.find({ line, address });
        return it == waiting.end() ? imageValue(line, address) : it->second;
    }
    void setImageValue(int line, int address, int value) override { image.set(line, address, value); }
    // Stands in for the station: an accepted write is recorded, shows in the image at once and
    // locks its address until kEchoLockMs from now. Each accepted write adds an entry, even when
    // the byte is unchanged, so tests can count writes.
    bool queueWrite(const BusWrite &w) override
    {
        // Refusal comes before any recording, so a refused write leaves the list, the image and
        // the lock table as they were.
        if (refusedLines.count(w.line))
            return false; // a line the station cannot carry
        writes.push_back(w);
        image.set(w.line, w.address, w.value);
        locks.set(w.line, w.address, m_clock.nowMs() + kEchoLockMs);
        return true;
    }
    void pushBusChange(int line, int address, int value) override
    {
        // Changes are kept but not evaluated here; a test that wants a byte evaluated calls
        // fromBus().
        changes.push_back(BusChange { uint8_t(line), uint8_t(address), uint8_t(value & 0xFF) });
    }
    void writeLocoByte(int, int) override { }

    BusImage image;
    EchoLockTable locks;
    std::vector<BusWrite> writes;
    std::vector<BusChange> changes;
    std::set<int> refusedLines;
    std::map<std::pair<int, int>, int> waiting;

private:
    platform::Clock &m_clock;
};

// Keeps each draw call as a kind and a number, such as "turnout 5". The second argument of the
// signal and button calls is dropped, so a test cannot tell states apart here.
class RecordingDrawer final : public ObjectDrawer
{
public:
    void drawTurnout(int turnout) override { calls.push_back("turnout " + std::to_string(turnout)); }
    void drawSignal(int signal, int) override { calls.push_back("signal " + std::to_string(signal)); }
    void drawButton(int button, int) override { calls.push_back("button " + std::to_string(button)); }
    void updateLedImage(int led) override { calls.push_back("led " + std::to_string(led)); }
    bool drew(const std::string &call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    std::vector<std::string> calls;
};

using buslink::test::NetMessage;

class RecordingDesk final : public DeskServices
{
public:
    void writeOperationLog(const std::string &text) override { log.push_back(text); }
    bool traceOn() const override { return trace; }
    void appendTrace(const std::string &line) override { traceLines.push_back(line); }
    std::string timeOfDay() const override { return "12:00:00"; }
    void sendNetStateMessage(int type, int b1, int b2, int v1, int v2) override
    {
        net.push_back({ type, b1, b2, v1, v2 });
    }
    bool logged(const std::string &line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // Counts log lines that contain the part, not occurrences, so a line holding it twice counts
    // once; logged() needs the whole line to match.
    int loggedContaining(const std::string &part) const
    {
        return int(std::count_if(
            log.begin(), log.end(), [&](const std::string &l) { return l.find(part) != std::string::npos; }));
    }

    bool trace = false;
    std::vector<std::string> log, traceLines;
    std::vector<NetMessage> net;
};

// UI texts are "<number>" so log lines show which text went where; bus line n is on COM n + 1.
class RecordingHost final : public SwitchingHost
{
public:
    int timetableSequence() const override { return sequence; }
    int timetableLine() const override { return line; }
    int comPortOfLine(int busLine) const override { return busLine + 1; }
    // "<number>", or the texts of a language file a test points it at.
    const common::LanguageTexts *texts = nullptr;
    std::string uiText(int number) const override
    {
        return texts ? texts->uiText(number) : "<" + std::to_string(number) + ">";
    }
    void drawTurnoutSwitching(int turnout) override { switching.push_back(turnout); }

    int sequence = 0, line = 0;
    std::vector<int> switching;
};

class SwitchingFixture : public ::testing::Test
{
protected:
    SwitchingFixture()
        : bus(clock)
        , evaluator(
              interlocking, indexTable, clock, evalSettings, BusEvaluator::Hosts { &bus, &drawer, &desk, nullptr, nullptr })
        , switchBus(bus, evaluator)
        , outputs(SwitchingContext { interlocking, indexTable, clock, settings, switchBus, drawer, desk, host })
    {
        // The evaluator is built before outputs because outputs needs it through switchBus, so the
        // link back can be set only once both exist.
        evaluator.setSwitching(&outputs);
    }

    // ---- building the layout (call buildIndex() when done)
    diagram::Turnout &addTurnout(int n, int line, int address, int bit, int feedbackAddress = 0)
    {
        // Bits count from 1 in the objects but from 0 in the address sources, hence the bit - 1
        // below: bit 3 is entered as 2. A feedback address gets a source of its own, on the same
        // line and bit as the command.
        diagram::Turnout &t = layout.turnouts[size_t(n)];
        t.busLine = int8_t(line);
        t.address = int16_t(address);
        t.bit = int8_t(bit);
        t.feedbackAddress = int16_t(feedbackAddress);
        t.firstPart = n; // drawn
        layout.addressSources.push_back(
            { int16_t(address), int16_t(bit - 1), diagram::AddrTurnout, int16_t(n), uint8_t(line) });
        if (feedbackAddress != 0)
            layout.addressSources.push_back({ int16_t(feedbackAddress), int16_t(bit - 1), diagram::AddrTurnoutFeedback,
                int16_t(n), uint8_t(line) });
        return t;
    }
    diagram::Signal &addSignal(int n, int type, int line, int address, int bit)
    {
        diagram::Signal &s = layout.signals[size_t(n)];
        s.type = int8_t(type);
        s.busLine = int8_t(line);
        s.address = int8_t(address);
        s.bit = int8_t(bit);
        s.firstPart = n;
        // A signal without a usable address gets no source. One with a two-bit type gets two
        // neighbouring ones: bit 3 gives the zero-based bits 2 and 3.
        if (address >= 1 && bit >= 1) {
            layout.addressSources.push_back(
                { int16_t(address), int16_t(bit - 1), diagram::AddrSignal, int16_t(n), uint8_t(line) });
            if (diagram::SignalUsesTwoBits(type))
                layout.addressSources.push_back(
                    { int16_t(address), int16_t(bit), diagram::AddrSignal, int16_t(n), uint8_t(line) });
        }
        return s;
    }
    diagram::PushButton &addButton(int n, int line, int address, int bit)
    {
        diagram::PushButton &b = layout.buttons[size_t(n)];
        b.busLine = int8_t(line);
        b.address = int16_t(address);
        b.bit = int8_t(bit);
        b.partCount = 1;
        if (address >= 1 && bit >= 1)
            layout.addressSources.push_back(
                { int16_t(address), int16_t(bit - 1), diagram::AddrPushButton, int16_t(n), uint8_t(line) });
        return b;
    }
    // Adds no address source, so buildIndex() learns nothing of this block; a test sets its state
    // directly.
    diagram::Block &addBlock(int n, int line, int address, int bit)
    {
        diagram::Block &b = layout.blocks[size_t(n)];
        b.busLine = int8_t(line);
        b.address = int8_t(address);
        b.bit = int8_t(bit);
        b.segmentCount = 1;
        return b;
    }
    void buildIndex() { indexTable.RebuildLocoAddressIndex(layout, {}); }

    // A byte arriving from the bus: evaluated, then stored as the reader does.
    void fromBus(int line, int address, int value)
    {
        // During the evaluation the image still holds the previous byte; storing first would hide
        // the old value from it.
        evaluator.EvaluateBusChange(line, address, value, 1);
        bus.image.set(line, address, value);
    }
    void setFeedbackChecking(bool on)
    {
        // Switching and evaluation each have their own settings object, so a flag must be set in
        // both or the two halves would work under different rules.
        settings.feedbackChecking = on;
        evalSettings.feedbackChecking = on;
    }
    void setAutoSignals(bool on)
    {
        settings.autoSignals = on;
        evalSettings.autoSignals = on;
    }

    // The members below are built in this order and refer to earlier ones: the layout before
    // interlocking, the bus and the hosts before evaluator, and that before switchBus and outputs.
    // Moving one up would hand out references to objects not yet built.
    platform::FakeClock clock { 10000 };
    diagram::Layout layout;
    Interlocking interlocking = InterlockingTestAccess::make(layout);
    AddressIndex indexTable;
    SwitchingSettings settings;
    EvaluationSettings evalSettings;
    FakeBus bus;
    RecordingDrawer drawer;
    RecordingDesk desk;
    RecordingHost host;
    BusEvaluator evaluator;
    EvaluatedSwitchBus switchBus;
    LayoutOutputs outputs;
};

} // namespace buslink::switchtest
