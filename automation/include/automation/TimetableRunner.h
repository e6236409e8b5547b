#pragma once

#include "automation/TimetableLogLines.h"

#include "automation/LocoDrive.h"
#include "automation/Timetable.h"
#include "platform/Clock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace automation {

class LocoList;

// The sequence locos of a command station with slots. The loco control fills it.
class SequenceLocoRegistry {
public:
    virtual ~SequenceLocoRegistry() = default;
    // The slot of the loco for the sequence; 255 while none is granted yet.
    virtual int RegisterSequenceLoco(int sequence, int decoderAddress, const std::string &name) = 0;
    using SlotValues = automation::SlotValues;
    virtual SlotValues slotValues(int slot) const = 0;
};

// The executors of the loco and loco-name commands (the loco control).
class TimetableLocoCommands {
public:
    virtual ~TimetableLocoCommands() = default;
    // The action being executed: its sequence and line, and the interpreter's advance flag.
    struct Step {
        TimetableAction &action;
        int sequence;
        int programCounter;
        bool &advance;
    };
    virtual void ExecuteLocoCommand(Step &step) = 0;
    virtual void ExecuteLocoNameCommand(Step &step) = 0;
    // The timetable was switched off: the ramps no throttle owns end.
    virtual void timetableSwitchedOff() = 0;
};

// The executors of the object commands (bus bits, blocks, routes, markings, buttons,
// signals, turnouts, text displays, turntables, LEDs, level crossings).
class TimetableObjectCommands {
public:
    virtual ~TimetableObjectCommands() = default;
    virtual void ExecuteObjectCommand(TimetableLocoCommands::Step &step) = 0;
};

// What the timetable reads and writes outside itself; the desk implements it on the worker.
class TimetableHost {
public:
    virtual ~TimetableHost() = default;
    virtual std::string uiText(int number) const = 0;
    virtual void writeOperationLog(const std::string &text) = 0;
    virtual int busValue(int line, int address) const = 0;
    // The diagram for tests and name references; null without one.
    virtual const diagram::Layout *layout() const = 0;
    virtual const LocoList *locoList() const = 0;
    virtual SequenceLocoRegistry &locoRegistry() = 0;
    virtual TimetableLocoCommands &locoCommands() = 0;
    virtual TimetableObjectCommands &objectCommands() = 0;
    // Help text n (1..511) of the help-text file.
    virtual std::string helpText(int number) const = 0;
    // Timer corrections in ms: "S-Timer" and "M-Timer".
    virtual int secondsTimerCorrection() const = 0;
    virtual int shortTimerCorrection() const = 0;

    // Sound 1 of the desk: false when the desk has no sound output.
    virtual bool soundAvailable() const = 0;
    enum class SoundResult { Missing, NotLoaded, Played };
    virtual SoundResult playSound(const std::string &path, bool repeat) = 0;
    virtual void stopSound() = 0;
    virtual bool soundPlaying() const = 0;
    virtual void setSoundVolume(int left, int right) = 0;
    virtual void beep(int hz, int ms) = 0;

    // "hh:ii:ss" and "dd.mm.yyyy hh:ii:ss" of the wall clock.
    virtual std::string timeOfDay() const = 0;
    virtual std::string dateTime() const = 0;
    // The folder of the timetable log "FP_PROTOKOLL.TXT", ending with "/".
    virtual std::string logFolder() const = 0;
    // The desk's trace file: on, and one whole line.
    virtual bool traceOn() const = 0;
    virtual void appendTrace(const std::string &line) = 0;
    // The desk's process priority while the timetable runs (a refusal is no error).
    virtual void setHighPriority(bool high) = 0;
    // A text drawn into every place of text display n of the diagram.
    virtual void drawDisplayText(int display, const std::string &text) = 0;
    // The network clients' state message "A" (mode, run flag).
    virtual void sendNetStateMessage(int mode, int running) = 0;
    // The timetable was switched off or restarted: its writes still waiting for the bus go.
    virtual void dropTimetableWrites() = 0;

    // Views, applied by the GUI.
    struct MonitorRow {
        std::array<std::string, 10> columns;   // empty row: all empty
    };
    virtual void monitorRows(const std::vector<MonitorRow> &rows) = 0;
    virtual void timetableButton(bool pressed) = 0;
    virtual void flagShown(int flag, bool set) = 0;
    // The counters window shows counter n with its new value.
    virtual void counterShown(int counter, int value) = 0;
    virtual void clockStatus(const std::string &statusText, const std::string &windowTitle) = 0;
    // The timetable window's texts after a show or an edit.
    struct FieldView {
        int sequence = 0;   // the chosen sequence, capped at the sequence count
        std::string status, command, label, value;
        bool canApply = false;
        bool valueOnly = false;   // an edit: only the value changed, the entry is cleared
    };
    virtual void timetableField(const FieldView &view) = 0;
    virtual void timetableReloaded() = 0;
    // A timetable file could not be opened: the operator is told the text.
    virtual void timetableNotOpened(const std::string &text) = 0;
};

// The interpreter: one turn per worker cycle, the switching, the control commands,
// the sequence monitor's rows and the timetable log. Worker thread only, except where
// a member says otherwise.
// UI texts of the timetable's own refusals.
constexpr int kTextReloadOutsideFolder = 786;   // + the name
constexpr int kTextBadLineNumber = 787;         // + the value typed

class TimetableRunner {
public:
    // Subroutine calls (GU) a sequence may have open at most.
    static constexpr int kMaxCallDepth = 64;
    TimetableRunner(TimetableHost &host, platform::Clock &clock);
    ~TimetableRunner();

    // ---- the timetable (loading is refused while it runs)
    TimetableModel &model() { return m_model; }
    // The subroutine calls of a sequence not yet returned from.
    size_t openCalls(int sequence) const
    {
        return size_t(std::count_if(m_returns.begin(), m_returns.end(),
                                    [sequence](const ReturnAddress &r) { return r.sequence == sequence; }));
    }
    const TimetableModel &model() const { return m_model; }
    const std::string &path() const { return m_path; }
    bool loaded() const { return m_loaded; }
    // Bit s is set for each sequence s of the loaded timetable that has a line 1, the line it
    // starts at (any thread; changes only with a load).
    int sequencesWithLineOne() const { return m_withLineOne.load(); }
    bool running() const { return m_running.load(); }
    int currentSequence() const { return m_current; }
    // Reads path into a new model and puts it in place; on failure the old one stays and
    // the operation log says why. Returns whether it loaded.
    bool LoadTimetableFile(const std::string &path);
    // Writes the timetable to its path; the error text when that failed.
    std::string save();
    // The recent list, newest first (GUI thread after a load, under the lock).
    std::vector<std::string> recent() const;
    void setRecent(std::vector<std::string> list);

    // ---- the worker's step and the commands
    void RunTimetableStep();
    // mode 1 on/off by the button state, mode 0 restart.
    void SwitchTimetable(int mode, bool buttonPressed, bool notify);
    // Logs that nothing will run when no sequence is runnable.
    void sayWhenNoSequenceRuns();

    // Flags the GUI sets and the worker reads.
    std::atomic<bool> settingsDialogOpen{false};
    std::atomic<bool> timetableWindowOpen{false};
    std::atomic<bool> monitorOpen{false};
    std::atomic<bool> flagsWindowOpen{false};
    std::atomic<int> monitorSequenceField{1};
    // The counters window (GUI thread): open, and opened anew with empty fields, so that
    // each counter shows again at its next counter command.
    std::atomic<bool> countersWindowOpen{false};
    void countersWindowOpened()
    {
        ++m_countersOpenings;
        countersWindowOpen = true;
    }
    // The last-key mailbox (GUI writes, TT reads and clears).
    void setLastKey(int key);

    // Sequence monitor: chosen sequence (WC from the monitor), the log switch (WC 42).
    void chooseMonitoredSequence(int sequence);
    void switchLog(bool on, const std::string &diagramPath, const std::string &versionText);
    bool logOn() const { return m_logFile != nullptr; }
    // WC 47: program counter of a sequence (1..1998).
    void setProgramCounter(int sequence, int line);
    // WC 44: the runnable-sequences panel's boxes (bit s for sequence s). A sequence that
    // becomes runnable with Ctrl held starts again at line 1.
    void setRunnableSequences(int boxes, bool ctrl);
    // WC 45: the timer runs out at once.
    void expireTimer(int timer);
    // WC 46: a flag from the flags window.
    void setFlag(int flag, bool set);
    // A copy of the flags and of the sequences' titles (any thread: the windows read these,
    // never the interpreter's own state).
    std::array<int, 256> flagsCopy() const;
    std::array<std::string, kSequenceCount + 1> titlesCopy() const;
    int flag(int n) const { return n >= 0 && n < 256 ? m_flags[size_t(n)] : 0; }
    int counter(int n) const { return n >= 0 && n < 256 ? m_counters[size_t(n)] : 0; }
    // WC 7: the timetable window's show (apply false) and edit (apply true). field is the
    // index of the field combo: 0..2 parameters, 3 then-line, 4 else-line.
    void timetableWindowField(int sequence, int line, int field, bool apply, const std::string &value);
    bool changed() const { return m_changed.load(); }

    // Random draws (tests seed it).
    void seedRandom(uint32_t seed) { m_random.seed(seed); }
    // A sequence's runnable flag (the running display of the sequence states sets it).
    std::array<bool, kSequenceCount + 1> runnable{true, true, true};

    // The model clock the timetable sets.
    struct ModelClock {
        int64_t nextMinute = 0;
        int hour = 0, minute = 0, second = 0, factor = 1;
        bool running = false, changed = false;
    };
    const ModelClock &modelClock() const { return m_clock; }
    // One step of the model clock (worker cycle): while it runs and the timetable is on, one
    // model second passes every 1000 / factor ms. True when it advanced.
    bool RunModelClock();
    int monitoredSequence() const { return m_monitored; }
    // The sequence and line whose action is being executed (0 outside an action); the
    // switching code copies them into its writes.
    int executingSequence() const { return m_executingSequence; }
    int executingLine() const { return m_executingSequence ? m_executingLine : 0; }

private:
    TextByNumber texts() const
    {
        return [this](int n) { return m_host.uiText(n); };
    }
    struct Timer {
        int64_t due = 0;
        int state = 0;
        int owner = 0;
    };
    void dispatch(TimetableAction &a, int s);
    void flagCommand(const TimetableAction &a);
    void jumpCommand(const TimetableAction &a, int s);
    void timerCommand(const TimetableAction &a, int s);
    // The displays linked to timer t count its whole seconds down, or go blank when it stopped.
    void ShowTimerInDisplays(int t, bool running);
    void counterCommand(const TimetableAction &a, int s);
    void changeCounter(const TimetableAction &a, int s, int &counter);
    // The counters window gets counter n when its shown value differs.
    void showCounter(int n);
    void testCommand(const TimetableAction &a, int s);
    bool testCondition(const TimetableAction &a, int s, bool &inRange);
    bool locoTest(int id, const std::string &name, int value, int s);
    void clockCommand(const TimetableAction &a);
    void showModelClockStatus();
    void soundCommand(const TimetableAction &a);
    void reloadCommand(const TimetableAction &a, int s);
    void continueReload(int s);
    // A line of a timetable file not read as written, in the operation log in the desk's language.
    void logDamagedLine(const common::ReadProblem &problem);
    void monitorStep(const TimetableAction &a, int s);
    void monitorEmptyRow(int s, int line, int text);
    std::string traceLine(const std::string &text) const;
    std::string drawLog(int s, int what, int n, int r) const;
    int draw(int high);
    void clearRunState();
    // Every change of a flag goes through here, so the copy the windows read stays whole.
    void setFlagValue(int n, int value);
    void publishTitles();
    void logLine(const std::string &line);
    std::string filePart() const;

    TimetableHost &m_host;
    platform::Clock &m_timeSource;
    TimetableModel m_model;
    std::string m_path;
    bool m_loaded = false;
    std::atomic<int> m_withLineOne{0};
    std::atomic<bool> m_running{false};
    int m_current = 1;
    bool m_advance = false;
    int m_executingLine = 0;
    int m_executingSequence = 0;
    std::atomic<bool> m_changed{false};

    mutable std::mutex m_recentMutex;
    std::vector<std::string> m_recent;

    mutable std::mutex m_viewMutex;   // guards the flags' writes and m_titles
    std::array<int, 256> m_flags{};
    std::array<std::string, kSequenceCount + 1> m_titles;
    std::array<int, 256> m_counters{};
    std::array<int, 256> m_shownCounters{};
    std::atomic<int> m_countersOpenings{0};
    int m_seenCountersOpenings = 0;
    std::array<Timer, 256> m_timers{};
    std::array<int64_t, 128> m_shownSeconds{};   // per text display, 0 = none shown
    struct ReturnAddress {
        int sequence, line;
    };
    std::vector<ReturnAddress> m_returns;
    std::array<bool, kSequenceCount + 1> m_callDepthLogged{};
    std::mutex m_keyMutex;
    int m_lastKey = 0;
    ModelClock m_clock;
    bool m_soundMissingLogged = false;
    std::mt19937 m_random{std::random_device{}()};

    // Sequence reload (NS): one source sequence for the desk, one open file per sequence.
    int m_reloadSource = 0;
    std::array<FILE *, kSequenceCount + 1> m_reloadFiles{};
    std::array<std::string, kSequenceCount + 1> m_reloadNames{}; // the file each sequence reloads from
    std::array<int, kSequenceCount + 1> m_reloadLineNumbers{};
    // The line whose reload name was refused (logged once while the sequence stands on it).
    std::array<int, kSequenceCount + 1> m_refusedReloadLine{};

    // Monitor and log.
    int m_monitored = 1;
    int m_lastMonitored = 0;
    int m_lastShownLine = 0;
    int m_notRunnableNotice = 0;
    struct GuardEntry {
        int key = 0, count = 0;
    };
    std::array<GuardEntry, 6> m_guard{};
    bool m_guardActive = false;
    int64_t m_holdUntil = 0;
    FILE *m_logFile = nullptr;
};

} // namespace automation
