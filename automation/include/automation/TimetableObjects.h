#pragma once

#include "automation/SpeedRamps.h"
#include "automation/TimetableRunner.h"
#include "buslink/Interlocking.h"
#include "buslink/InterlockingGate.h"
#include "buslink/ObjectWords.h"
#include "platform/Clock.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace diagram {
class Layout;
}

// The timetable's object commands: bus bits and bytes, station power, blocks, routes,
// markings, push buttons, signals, turnouts, text displays, turntables, LEDs and level
// crossings. Worker thread.
namespace automation {

class LocoList;
struct LocoEntry;

// What the object commands need of the bus link, the interlocking and the desk.
class ObjectCommandHost {
public:
    virtual ~ObjectCommandHost() = default;
    // The layout's interlocking, which every change of a block, route, hold or signal asks.
    virtual buslink::Interlocking &interlocking() = 0;
    diagram::Layout &layout() { return interlocking().layout(); }
    virtual int busValue(int line, int address) const = 0;
    // A timetable write of a whole byte: queued with origin 2, the sequence and line,
    // evaluated, stored and echo-locked, where the interlocking gate lets who change the
    // turnouts and signals on its changed bits (the desk's one gated byte write). The refusal
    // of the gate or the bus, not logged; allowed when written.
    virtual buslink::GateAnswer timetableBusWrite(int line, int address, int value, int sequence, int programCounter,
                                                  const buslink::GateRequester &who) = 0;
    // Redraws: a block in a colour (1 free, 2 requested, 3 occupied), an LED.
    virtual void drawBlock(int block, int colour) = 0;
    virtual void drawLed(int led) = 0;
    virtual void sendNetTextMessage(int number, int state, const std::string &text) = 0;
    // The object log follows this object ("Block", "Fahrstrasse", "Weiche", ... and number).
    virtual bool objectLogFollows(const std::string &kindWord, int number) const = 0;
    // A line of the object protocol: shown in the desk's language, filed in German.
    virtual void logObjectEvent(const buslink::TraceText &text) = 0;
    virtual void writeOperationLog(const std::string &text) = 0;
    virtual std::string uiText(int number) const = 0;
    virtual bool traceOn() const = 0;
    virtual void appendTrace(const std::string &line) = 0;
    virtual std::string timeOfDay() const = 0;
    // Route activation (true) or release for the requester, timetable origin.
    virtual void requestRoute(int route, bool activate, const std::string &requester) = 0;
    virtual void switchButtonOutput(int button, bool on) = 0;
    // The signal's stored aspect switched, timetable origin. False when the bus refused it.
    virtual bool setSignalAspect(int signal) = 0;
    // The sequence gave the signal's hold back: the automatic signals take it back.
    virtual void signalHoldEnded(int signal) = 0;
    // The sequence took the signal for a loco: a proceed the hold no longer lets lead stops.
    virtual void signalHoldBegan(int signal) = 0;
    // 0 straight, 1 diverging, 2 the other way; timetable origin. Switched as the interlocking
    // gate allows it for who, its coupled turnout too; the refusal of the gate or the bus,
    // allowed when switched.
    virtual buslink::GateAnswer switchTurnout(int turnout, int mode, const buslink::GateRequester &who) = 0;
    virtual void switchLed(int led, bool on) = 0;
    // A text fitted into one place of a text display (deferred while the surface is busy).
    virtual void drawFittedText(int x, int y, const std::string &text, int textColour, int boxColour) = 0;
    // The diagram scrolls to page n when the current zoom level has that many pages (GUI, queued).
    virtual void showDiagramPage(int page) = 0;
    // VT: the GUI opens the display-entry window for a pending entry (queued).
    virtual void openDisplayEntryWindow() = 0;
};

class TimetableObjects final : public TimetableObjectCommands {
public:
    // Who the sequence asks the interlocking as: the loco given, else the sequence's loco,
    // else the sequence ("SQ" + number); with what the sequence marked.
    buslink::GateRequester sequenceRequester(int sequence, const std::string &loco = {}) const;
    TimetableObjects(TimetableModel &model, LocoList &locos, SpeedRamps &ramps, ObjectCommandHost &host,
                     platform::Clock &clock);

    void ExecuteObjectCommand(TimetableLocoCommands::Step &step) override;

    struct Marking {
        int sequence = 0;
        int kind = 0;   // 1 block, 4 turnout, 7 signal
        int number = 0;
        std::string holder; // the loco it was granted for
    };
    const std::vector<Marking> &markings() const { return m_markings; }
    // A layout switch: the markings, turnout waits and crossing counters name old objects.
    void clear();

    // The display-entry window's OK (ok) or cancel. An answer to a pending entry (VT) ends it,
    // so the waiting line goes on; OK also takes the value into its display.
    void displayEntryAnswered(bool ok, bool pendingAnswer, int number, const std::string &name,
                              const std::string &value);
    // The target display: number when it is 1..127 and has places, else the first display
    // whose name is name. The value goes into every place of it; false without a target.
    bool ReadDisplayEntry(int number, const std::string &name, const std::string &value);
    // The sequence whose VT waits for the display-entry window (0 = none).
    int pendingDisplayEntry() const { return m_entrySequence; }

private:
    using Step = TimetableLocoCommands::Step;
    void busBits(Step &step);
    void blockCommand(Step &step);
    void RequestBlockForLoco(Step &step, int block, LocoEntry &loco, bool withRelease, bool withStop);
    void releaseBlock(Step &step, int block, const std::string &loco);
    void nameBlock(Step &step, int block, const std::string &loco);
    void routeCommand(Step &step);
    void waitForRoute(Step &step, int route, const std::string &requester, const buslink::TraceText &head);
    void routeWithStop(Step &step, int route, LocoEntry &loco, int delay);
    void markingCommand(Step &step);
    void buttonCommand(Step &step);
    void signalCommand(Step &step);
    void turnoutCommand(Step &step);
    void turntableCommand(Step &step);
    void ledCommand(Step &step);
    void crossingCommand(Step &step);
    void displayCommand(Step &step);
    void displayEntryCommand(Step &step);
    void showDisplayText(int display, const std::string &text);

    void mark(int sequence, int kind, int number, const std::string &holder);
    void objectLog(const char *kindWord, int number, const buslink::TraceText &text);
    // A fixed word of an object-log line: the desk's language shown, German filed.
    buslink::TraceText word(const buslink::TraceWord &fixed) const;
    buslink::TraceText phrase(const buslink::TraceWord &fixed, const std::vector<std::string> &values) const;
    // "Weiche 005,  Fahrplan  S: 2, A: 7)": the head of a timetable command's line.
    buslink::TraceText timetableHead(const buslink::TraceWord &kind, int number, const Step &step) const;
    // Writes the interlocking gate's refusal to the operation log; true when it refused.
    bool refusedByGate(const buslink::GateAnswer &answer);
    // The same for a byte write, whose refusal by the bus the link logs: true when refused.
    bool refusedWrite(const buslink::GateAnswer &answer);
    std::string refusalLine(const buslink::GateAnswer &answer) const;
    buslink::GateRequester requester(const Step &step, const std::string &loco) const
    {
        return sequenceRequester(step.sequence, loco);
    }
    std::string fp(const Step &step) const;
    // A halted loco ramped back to its running step, or a loco ramped down to a halt.
    void restartLoco(LocoEntry &loco, int sequence, int delay);
    void haltLoco(LocoEntry &loco, int sequence, int delay);
    int locoDelay(const LocoEntry &loco, int given) const;

    TimetableModel &m_model;
    LocoList &m_locos;
    SpeedRamps &m_ramps;
    ObjectCommandHost &m_host;
    platform::Clock &m_clock;
    std::vector<Marking> m_markings;
    std::vector<int64_t> m_turnoutWait;   // per turnout, 0 = no wait
    // The display entry: the sequence waiting for the window, the one whose entry was answered.
    int m_entrySequence = 0;
    int m_answeredSequence = 0;
};

} // namespace automation
