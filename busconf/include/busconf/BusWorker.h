#pragma once

#include "busconf/BusconfLink.h"
#include "busconf/ModuleSequence.h"
#include "busconf/ModuleWriteQueue.h"

#include "platform/Clock.h"
#include "platform/ExitStop.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace busconf {

// What the bus worker shows; called from the worker thread, in the order of its cycle. The
// program hands each call to its GUI thread; the worker never touches a window.
class BusWorkerSink {
public:
    virtual ~BusWorkerSink() = default;
    // A COM port's link state changed (open failed, no answer, open or answering).
    virtual void portStateShown(int port, int state) = 0;
    // Bit 5 of address 106 of the current line: the modules' programming mode.
    virtual void programmingModeShown(bool on) = 0;
    virtual void trackPowerShown(bool on) = 0;
    // The byte of the address that a following row of the manual window watches.
    virtual void manualRowShown(int row, int value) = 0;
    // The position a turntable module reported to the position query (0..63).
    virtual void turntablePositionShown(int position) = 0;
    // A Read step of the running module sequence.
    virtual void sequenceAnswered(const SequenceAnswer &answer) = 0;
    // A field of the shown page is coloured while its register is asked or written (on), or
    // gets its colour back.
    virtual void fieldMarked(MarkedField field, int index, bool on) = 0;
    // The module sequence ended: run through, or ended at a cancel point.
    virtual void sequenceFinished(bool cancelled) = 0;
    // The interface stopped answering: the sequence ends at this step, with its writes not yet
    // sent dropped and nothing more read; sequenceFinished(true) follows.
    virtual void sequenceStopped(const SequenceStop &stop) = 0;
};

// The rows of the manual SX-address window as the worker mirrors them: whether a row
// follows its address, and the address (-1: none). Set by the GUI thread.
class ManualRows {
public:
    static constexpr int kRows = 4;
    void set(int row, bool following, int address);
    // The watched address of row 1..4, or -1 when the row does not follow one.
    int watched(int row) const;
    // Changes whenever a row is set, so the worker shows a row's value anew.
    int generation() const { return m_generation.load(); }

private:
    std::array<std::atomic<int>, kRows> m_watched{{-1, -1, -1, -1}};
    std::atomic<int> m_generation{0};
};

// busconf's whole bus traffic in one thread. Each cycle: send one queued write, poll every
// open port, mirror the manual rows, show port states (every 200 ms), the programming mode
// and the track power when they change, move one module write into the send list, and
// while a turntable's drive page is shown, ask the module for its position every 500 ms.
class BusWorker {
public:
    static constexpr int64_t kPortStateIntervalMs = 200;
    static constexpr int64_t kPositionQueryIntervalMs = 500;
    static constexpr int kProgrammingModeAddress = 106;
    static constexpr int kPositionQueryValue = 240;
    // How long the interface may be silent before a module sequence counts it as gone: longer
    // than one time-out and reconnection of the link, so a single late frame stops nothing.
    static constexpr int64_t kSilenceLimitMs = 2000;

    BusWorker(BusconfLink &link, ModuleWriteQueue &writes, platform::Clock &clock, BusWorkerSink &sink);
    ~BusWorker();
    BusWorker(const BusWorker &) = delete;
    BusWorker &operator=(const BusWorker &) = delete;

    // The clock the sequences' fixed pauses count on: the time a module is given to act on a
    // write. The worker's own clock unless set; the link's time-outs, the silence limit and the
    // waits for a value keep the worker's clock. Set before start().
    void setPauseClock(platform::Clock &clock) { m_pauseClock = &clock; }

    // Starts the thread with fresh shown values; the ports are already open.
    void start();
    // Stops by flag and joins; the link is left to the caller.
    void stop();
    bool running() const { return m_thread.joinable(); }

    // Forgets what was shown, so the next cycle shows the mode and the power again.
    void resetShownValues();
    // One cycle without its pause (the thread's body; tests call it on a fake clock).
    void runCycle();

    bool programmingMode() const { return m_programmingMode.load(); }
    bool trackPowerOn() const { return m_trackPowerOn.load(); }
    ManualRows &manualRows() { return m_rows; }

    // The position read-out of a turntable module: on while its drive page is shown and no
    // drive command runs; address is the module's SX address.
    void setTurntableReadout(bool on, int address);
    bool positionQueryPending() const { return m_queryPending.load(); }

    // A module operation runs in the worker, one step after the other. While it runs, the
    // write requests of other producers wait, so none lands inside it. False while another
    // runs.
    bool startSequence(ModuleSequence sequence);
    // Ends the running sequence at its next cancel point.
    void cancelSequence() { m_cancelRequested.store(true); }
    bool sequenceRunning() const { return m_sequenceRunning.load(); }

private:
    void run();
    void showPortStates();
    void showProgrammingMode();
    void showTrackPower();
    void mirrorManualRows();
    void moveOneWrite();
    void readTurntablePosition();
    void runSequence();
    void endSequence(bool cancelled);
    // Whether a step that needs the bus may run now. False while the interface is silent: the
    // step waits; once the silence passes kSilenceLimitMs the sequence is ended here.
    bool stationAnswers(const SequenceStep &step);
    // Whether what the bus image holds is the interface's report from after the Read step
    // began. The command station's frames and a polled interface's pages come on request: the
    // second reading taken after the step began shows the bus as it was then, not as it was
    // before the register was asked. The interfaces that report changes by themselves report
    // as they go; for them the pause before stands.
    bool answerIsFresh();

    BusconfLink &m_link;
    ModuleWriteQueue &m_writes;
    platform::Clock &m_clock;
    platform::Clock *m_pauseClock = &m_clock;
    BusWorkerSink &m_sink;
    ManualRows m_rows;

    std::thread m_thread;
    platform::ExitStop m_exitStop;   // exit() joins the thread first
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_programmingMode{false};
    std::atomic<bool> m_trackPowerOn{false};
    std::atomic<bool> m_readoutOn{false};
    std::atomic<int> m_readoutAddress{0};
    std::atomic<bool> m_queryPending{false};

    // The module sequence: handed over under the mutex, run by the worker alone.
    std::mutex m_sequenceMutex;
    std::optional<ModuleSequence> m_nextSequence;
    std::atomic<bool> m_sequenceRunning{false};
    std::atomic<bool> m_cancelRequested{false};
    std::vector<SequenceStep> m_steps;
    SequenceJob m_job = SequenceJob::Command;   // of the running sequence
    std::vector<std::pair<MarkedField, int>> m_marked;   // coloured and not yet given back
    size_t m_stepIndex = 0;
    int64_t m_pauseUntil = 0;
    int m_register = 0;   // the register the sequence last named on SX address 0
    bool m_valueWritten = false;   // a write other than a register number went out
    bool m_writeQueued = false;      // the current Write step's write waits in the send list
    bool m_readWaiting = false;      // the current Read step waits for fresh readings
    uint64_t m_readFromFrame = 0;    // the readings taken when it began
    int64_t m_lastAnsweredMs = 0;   // when the interface of the current line last answered

    // The worker's own values, reset at each start.
    int64_t m_nextPortUpdate = 0;
    int m_shownMode = -1;
    int m_shownPower = -1;
    int64_t m_nextQuery = 0;
    int m_rowsGeneration = -1;
    std::array<int, ManualRows::kRows> m_shownRow{{-1, -1, -1, -1}};
};

} // namespace busconf
