#pragma once

#include "automation/TimetableRunner.h"
#include "opsdesk/WorkerCommand.h"

#include <array>
#include <atomic>
#include <string>
#include <vector>

namespace opsdesk {

class DeskCore;

// What the timetable shows on the GUI side; the desk's UI implements it with queued
// signals (called on the worker thread).
class TimetableGui {
public:
    virtual ~TimetableGui() = default;
    virtual void monitorRows(const std::vector<automation::TimetableHost::MonitorRow> &rows) = 0;
    virtual void timetableButton(bool pressed) = 0;
    virtual void flagShown(int flag, bool set) = 0;
    virtual void clockStatus(const std::string &statusText, const std::string &windowTitle) = 0;
    virtual void timetableField(const automation::TimetableHost::FieldView &view) = 0;
    virtual void timetableNotOpened(const std::string &text) = 0;
    // A timetable was loaded: its path and the recent list.
    virtual void timetableLoaded(const std::string &path, const std::vector<std::string> &recent) = 0;
    // A sequence waits for the operator's loco name: the entry window with the loco names.
    virtual void locoNameWanted(int sequence, const std::vector<std::string> &names) = 0;
    // A timetable line waits for the operator's display entry: the entry window opens.
    virtual void displayEntryWanted() = 0;
    // Counter n changed to value (only while the counters window is open).
    virtual void counterShown(int counter, int value) = 0;
};

// The desk's timetable: the interpreter on the desk's layout, bus image, loco list and
// logs, and the worker commands that steer it.
class DeskTimetable final : public automation::TimetableHost {
public:
    explicit DeskTimetable(DeskCore &core);

    automation::TimetableRunner &runner() { return m_runner; }
    void setGui(TimetableGui *gui) { m_gui = gui; }

    // The worker commands of the timetable; false for other codes.
    bool execute(const WorkerCommand &command);

    // ---- TimetableHost
    std::string uiText(int number) const override;
    void writeOperationLog(const std::string &text) override;
    int busValue(int line, int address) const override;
    const diagram::Layout *layout() const override;
    const automation::LocoList *locoList() const override;
    automation::SequenceLocoRegistry &locoRegistry() override;
    automation::TimetableLocoCommands &locoCommands() override;
    automation::TimetableObjectCommands &objectCommands() override;
    std::string helpText(int number) const override;
    int secondsTimerCorrection() const override;
    int shortTimerCorrection() const override;
    bool soundAvailable() const override;
    SoundResult playSound(const std::string &path, bool repeat) override;
    void stopSound() override;
    bool soundPlaying() const override;
    void setSoundVolume(int left, int right) override;
    void beep(int hz, int ms) override;
    std::string timeOfDay() const override;
    std::string dateTime() const override;
    std::string logFolder() const override;
    bool traceOn() const override;
    void appendTrace(const std::string &line) override;
    void setHighPriority(bool high) override;
    void drawDisplayText(int display, const std::string &text) override;
    void sendNetStateMessage(int mode, int running) override;
    void dropTimetableWrites() override;
    void monitorRows(const std::vector<MonitorRow> &rows) override;
    void timetableButton(bool pressed) override;
    void flagShown(int flag, bool set) override;
    void counterShown(int counter, int value) override;
    void clockStatus(const std::string &statusText, const std::string &windowTitle) override;
    void timetableField(const FieldView &view) override;
    void timetableReloaded() override;
    void timetableNotOpened(const std::string &text) override;

    // OT: the loco-name entry window for the sequence (worker thread; a queued call).
    void locoNameWanted(int sequence);

    // Where each sequence stands, for the operating-state file: the loaded timetable's line,
    // or, while none is loaded, the line restored for it and still waiting.
    int savedSequenceLine(int sequence) const;
    // A restored line: the loaded timetable's sequence goes there; with none loaded the line
    // waits for the next timetable loaded.
    void restoreSequenceLine(int sequence, int line);
    // The log line for restored lines that still wait for a timetable; empty when none waits.
    std::string restoredLinesWaitingText() const;
    // VT: the display-entry window for a pending entry (worker thread; a queued call).
    void displayEntryWanted();

private:
    DeskCore &m_core;
    automation::TimetableRunner m_runner;
    TimetableGui *m_gui = nullptr;
    std::array<int, automation::kSequenceCount + 1> m_waitingLines {}; // 0: none waits
};

} // namespace opsdesk
