#pragma once

#include "busconf/BusWorker.h"
#include "busconf/BusconfLink.h"
#include "busconf/BusconfPreferences.h"
#include "busconf/ModuleWriteQueue.h"

#include "common/GeneralPreferences.h"

#include <atomic>
#include <string>

namespace busconf {

// What an SX address field holds: a number 0..111 passes, as do an empty text and one that
// is no number (both read as 0); a number outside is refused.
bool sxAddressFieldAccepted(const std::string &text);

// How a write of a manual row ended.
enum class ManualWrite {
    Queued,
    NotFollowing,     // the row's follow box is released: nothing happens
    NoAddress,        // the row holds no address: nothing is written
    ProgrammingMode,  // refused while the modules are in programming mode
};

// busconf without its windows: its preferences, the serial link with its worker thread and
// the write queue of the module commands.
class BusconfCore {
public:
    BusconfCore(platform::Clock &clock, std::string dataFolder, buslink::BusLink::PortFactory portFactory,
                common::ScreenRect screen, common::LogSink &log = common::NullLog::instance());
    ~BusconfCore();

    void setSink(BusWorkerSink *sink) { m_sinkProxy.target.store(sink); }

    // The general preferences, then busconf's own file (the manual window's position starts
    // from its entry in the general file).
    void loadPreferences();
    common::WriteResult saveBusconfPreferences() const;
    common::WriteResult saveGeneralPreferences();

    common::GeneralPreferences &generalPrefs() { return m_general; }
    BusconfPreferences &prefs() { return m_prefs; }
    const std::string &dataFolder() const { return m_dataFolder; }
    std::string filePath(const std::string &name) const { return m_dataFolder + "/" + name; }

    BusconfLink &link() { return m_link; }
    BusWorker &worker() { return m_worker; }
    ModuleWriteQueue &writes() { return m_writes; }

    // Probes the ports that are not open; the link stops meanwhile when it runs.
    std::array<bool, common::kComPortCount> probePorts();
    // The preferences' ports into the link, the ports opened, the worker started.
    void startLink();
    // The worker stopped and joined, the ports closed.
    void stopLink();
    // The new port set-up in force: worker stopped, preferences written, ports reopened,
    // worker started. Returns the result of writing the general preferences.
    common::WriteResult applyPortSettings();
    // Works on another bus line: nothing happens for the current line or one outside 0..8.
    bool switchBusLine(int line);
    int currentLine() const { return m_link.currentLine(); }
    bool lineEnabled(int line) const;
    // The baud rate of the COM port the current line goes through; 0 when it has none.
    int currentLineBaud();

    // QueueModuleWrite: the request goes to the worker, which sends it on the current line.
    void queueModuleWrite(int kind, int address, int value) { m_writes.queue(kind, address, value); }
    // A click on the track-power field: switches the power off while it is on (one write of 0
    // to address 127); false when the power is off and nothing was queued.
    bool switchTrackPowerOff();
    // A write of a manual row: value to address (-1: none) when the row follows.
    ManualWrite writeManualRow(bool following, int address, int value);
    // The value a bit button writes: the address's byte on the current line with the bit set
    // or cleared.
    int manualBitValue(int address, int bit, bool on) const;

private:
    // Forwards to the program's sink, or drops the calls while there is none.
    struct SinkProxy final : BusWorkerSink {
        std::atomic<BusWorkerSink *> target{nullptr};
        void portStateShown(int port, int state) override
        {
            if (BusWorkerSink *t = target.load())
                t->portStateShown(port, state);
        }
        void programmingModeShown(bool on) override
        {
            if (BusWorkerSink *t = target.load())
                t->programmingModeShown(on);
        }
        void trackPowerShown(bool on) override
        {
            if (BusWorkerSink *t = target.load())
                t->trackPowerShown(on);
        }
        void manualRowShown(int row, int value) override
        {
            if (BusWorkerSink *t = target.load())
                t->manualRowShown(row, value);
        }
        void fieldMarked(MarkedField field, int index, bool on) override
        {
            if (BusWorkerSink *t = target.load())
                t->fieldMarked(field, index, on);
        }
        void turntablePositionShown(int position) override
        {
            if (BusWorkerSink *t = target.load())
                t->turntablePositionShown(position);
        }
        void sequenceAnswered(const SequenceAnswer &answer) override
        {
            if (BusWorkerSink *t = target.load())
                t->sequenceAnswered(answer);
        }
        void sequenceFinished(bool cancelled) override
        {
            if (BusWorkerSink *t = target.load())
                t->sequenceFinished(cancelled);
        }
        void sequenceStopped(const SequenceStop &stop) override
        {
            if (BusWorkerSink *t = target.load())
                t->sequenceStopped(stop);
        }
    };

    std::string comDevice(int port) const;

    platform::Clock &m_clock;
    std::string m_dataFolder;
    common::ScreenRect m_screen;
    common::LogSink &m_log;
    common::GeneralPreferences m_general;
    BusconfPreferences m_prefs;
    SinkProxy m_sinkProxy;
    ModuleWriteQueue m_writes;
    BusconfLink m_link;
    BusWorker m_worker;
};

} // namespace busconf
