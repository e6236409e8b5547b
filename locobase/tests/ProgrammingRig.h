/*
 * Connects DecoderProgrammer, ProgrammingActions and Sx1Programmer to test doubles for the
 * station, the prompts and the view. A test fills the view's public fields, runs an action and
 * then looks at what was recorded: register writes in the station's log, questions and messages in
 * the prompts, changed fields in the view. Register writes go on to the simulated layout and
 * track, and station and programmer share one clock, so waiting in the programmer is what lets the
 * track answer. The numbered texts let an expected message name the entries it is made of.
 */
#pragma once

// The decoder programming against sxsim's programming track on a fake clock: the station
// answers as the clock moves, the prompts answer from a script, and every register write is
// logged with its time.

#include "locobase/ProgrammingActions.h"
#include "simulator/ProgrammingTrack.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace locobase::test {

struct LoggedWrite {
    int64_t atMs;
    int address;
    int value;
};

class SimulatedProgrammingStation final : public ProgrammingStation {
public:
    explicit SimulatedProgrammingStation(platform::Clock &clock) : m_clock(clock) {}

    int registerValue(int address) const override
    {
        // The track does not move on between calls by itself: tick() brings it up to the current
        // time, so the layout value read afterwards is up to date.
        m_track.tick(m_clock.nowMs());
        // A forced status hides the layout's value and takes precedence over the filter, which is
        // given that value and may alter it.
        if (address == kRegisterStatus && forcedStatus)
            return *forcedStatus;
        if (address == kRegisterStatus && statusFilter)
            return statusFilter(m_layout.value(0, address));
        return m_layout.value(0, address);
    }
    void writeRegisters(const std::vector<std::pair<int, int>> &writes) override
    {
        for (auto [address, value] : writes) {
            // Logged as given, before the cast to a byte below: 300 would stand in the log as 300
            // but reach the track as 44.
            log.push_back({m_clock.nowMs(), address, value});
            // Power is set as a state of the layout and not passed on to the track; any value
            // other than 0 means on.
            if (address == kRegisterPower) {
                m_layout.setPower(value != 0, true);
                continue;
            }
            m_layout.deskWrite(0, address, uint8_t(value), m_clock.nowMs());
            m_track.write(address, uint8_t(value), m_clock.nowMs());
        }
    }
    void setFrameTimeout(int ms) override { frameTimeouts.push_back(ms); }
    bool answering() const override { return isAnswering; }
    // Kept apart from the log, so a test can tell main track writes from register writes.
    void queueMainTrackWrite(const MainTrackWrite &bytes) override { mainTrack.push_back(bytes); }

    simulator::ProgrammingTrack &track() { return m_track; }
    simulator::Layout &layout() { return m_layout; }
    // The writes to one register, in order.
    std::vector<int> writesTo(int address) const
    {
        std::vector<int> v;
        for (const LoggedWrite &w : log)
            if (w.address == address)
                v.push_back(w.value);
        return v;
    }
    // How often a parameter was written (107, 104, 105 written together, then a write request).
    int parameterWrites(int number) const
    {
        int count = 0;
        // The bound is written as i + 2 because the size is unsigned: with fewer than three
        // entries, size() - 2 would wrap around. Parameter 529 is matched as 29 followed by 5,
        // parameter 900 as 0 followed by 9.
        for (size_t i = 0; i + 2 < log.size(); ++i)
            if (log[i].address == kRegisterValue && log[i + 1].address == kRegisterLow &&
                log[i + 1].value == number % 100 && log[i + 2].value == number / 100)
                ++count;
        return count;
    }

    std::vector<LoggedWrite> log;
    std::vector<int> frameTimeouts;
    std::vector<MainTrackWrite> mainTrack;
    std::optional<int> forcedStatus;
    std::function<int(int)> statusFilter;   // what the status register shows instead
    bool isAnswering = true;

private:
    platform::Clock &m_clock;
    // The track is built on the layout, so the layout must stay declared first. The track is
    // mutable because the const registerValue() advances it.
    mutable simulator::Layout m_layout;
    mutable simulator::ProgrammingTrack m_track{m_layout};
};

struct ScriptedPrompts final : ProgrammingPrompts {
    std::vector<std::string> messages;     // "title: text"
    std::vector<std::string> questions;
    std::deque<bool> yesNo;                // answers; Yes when none is left
    // Cancel when none is left, so a run that keeps asking comes to an end instead of looping.
    std::deque<Answer> yesNoCancel;
    bool okCancel = true;
    bool open = false;
    int opened = 0;
    int closed = 0;
    std::string title;
    bool cancel = false;

    void message(const std::string &t, const std::string &text) override { messages.push_back(t + ": " + text); }
    bool askYesNo(const std::string &, const std::string &text) override
    {
        questions.push_back(text);
        if (yesNo.empty())
            return true;
        const bool a = yesNo.front();
        yesNo.pop_front();
        return a;
    }
    Answer askYesNoCancel(const std::string &, const std::string &text) override
    {
        questions.push_back(text);
        if (yesNoCancel.empty())
            return Answer::Cancel;
        const Answer a = yesNoCancel.front();
        yesNoCancel.pop_front();
        return a;
    }
    bool askOkCancel(const std::string &, const std::string &text) override
    {
        questions.push_back(text);
        return okCancel;
    }
    void openProgress(const std::string &t, bool) override
    {
        open = true;
        ++opened;
        title = t;
    }
    void closeProgress() override
    {
        if (open)
            ++closed;
        open = false;
    }
    bool progressOpen() const override { return open; }
    void setProgressTitle(const std::string &t) override { title = t; }
    void showStatus(const std::string &) override {}
    void showProgress(int) override {}
    bool cancelRequested() const override { return cancel; }
    void clearCancel() override { cancel = false; }
    bool aborted() const override { return false; }
};

struct FakeView final : ProgrammingView {
    int formatIndex = 1;
    std::string loco = "0003", address, value, item;
    bool throttle = false;
    bool isEditing = true;
    // All 0 at the start, with valid indexes from 0 to 103; the accessors below do not check the
    // index.
    std::array<int, 104> bytes{};
    int tableRow = -1;
    std::optional<std::string> editEntry;
    bool mapClosed = false;
    Sx1Fields sx1;
    Sx1Extended extended;
    int focused = -1;
    // One entry for each call, so a test can see that the controls were enabled again after being
    // disabled.
    std::vector<bool> disabled;

    int format() const override { return formatIndex; }
    std::string locoAddress() const override { return loco; }
    void setLocoAddress(const std::string &t) override { loco = t; }
    std::string addressField() const override { return address; }
    void setAddressField(const std::string &t) override { address = t; }
    std::string valueField() const override { return value; }
    void setValueField(const std::string &t) override { value = t; }
    std::string selectedParameterItem() const override { return item; }
    bool throttleOpen() const override { return throttle; }
    bool editing() const override { return isEditing; }
    int locoDecoderByte(int i) const override { return bytes[size_t(i)]; }
    void setLocoDecoderByte(int i, int v) override { bytes[size_t(i)] = v; }
    void setControlsDisabled(bool d) override { disabled.push_back(d); }
    void tableChanged() override {}
    int selectedTableRow() const override { return tableRow; }
    std::optional<std::string> editParameter(int, const ParameterDef &) override { return editEntry; }
    void closeFunctionMap() override { mapClosed = true; }
    Sx1Fields sx1Fields() const override { return sx1; }
    void showSx1Fields(const Sx1Fields &f) override { sx1 = f; }
    void focusSx1Field(int f) override { focused = f; }
    Sx1Extended sx1Extended() const override { return extended; }
    void showSx1Extended(const Sx1Extended &e) override { extended = e; }
};

// Texts numbered by themselves ("u47", "p470"), so messages name what they show.
inline LocoTexts numberedUiTexts()
{
    LocoTexts t;
    for (int n = 0; n < 600; ++n)
        t.ui[size_t(n)] = "u" + std::to_string(n);
    return t;
}

inline ProgTexts numberedProgTexts()
{
    ProgTexts t;
    for (int n = 0; n < 300; ++n)
        t.entries[size_t(n)] = "p" + std::to_string(n);
    // Entries 300 to 469 and those from 600 on stay empty: buildParameterTables() reads parameter
    // rows from entries such as 320 and 601, and a numbered text does not have the form of a row.
    for (int n = 470; n < 600; ++n)
        t.entries[size_t(n)] = "p" + std::to_string(n);
    return t;
}

// The order of the members matters: station needs clock, programmer needs station, prompts, clock
// and both texts, and actions needs programmer, view and the tables. A rig should not be copied,
// as the copy's station would still refer to the first rig's clock.
struct ProgrammingRig {
    platform::FakeClock clock{100000};
    SimulatedProgrammingStation station{clock};
    ScriptedPrompts prompts;
    LocoTexts ui = numberedUiTexts();
    ProgTexts prog = numberedProgTexts();
    DecoderProgrammer programmer{station, prompts, clock, ui, prog};
    FakeView view;
    ParameterTables tables;
    Sx2ParameterTable table;
    ProgrammingActions actions{programmer, view, tables, table};
    Sx1Programmer sx1{programmer, view};

    // Asks the simulated track and not the programmer, so it shows the effect of the writes that
    // really arrived.
    bool inProgrammingMode() { return station.track().programming(); }
};

} // namespace locobase::test
