/*
 * Works through a timetable of numbered sequences in turn: RunTimetableStep gives one sequence a
 * turn, carries out at most one of its actions and passes on to the next sequence. dispatch picks
 * a handler by command number, and the handlers steer the sequence through its programCounter and
 * the shared m_advance: left set, the sequence goes on to the next line; cleared, the handler has
 * either set the counter itself or wants the same line again next turn. Timers, flags and counters
 * belong to the runner, so one sequence can wait for or react to another. A timetable has to be
 * loaded before SwitchTimetable starts it. While it runs, a command can load another file or
 * replace one sequence's lines, one file line per turn.
 */
#include "automation/TimetableRunner.h"

#include "automation/TimetableLogLines.h"

#include "common/SaveFailure.h"

#include "automation/LocoList.h"
#include "common/TextLines.h"
#include "common/Val.h"
#include "diagram/Layout.h"
#include "common/ReadProblem.h"

#include <algorithm>
#include <cctype>

namespace automation {

namespace {

using common::ValInt;

bool inRange(int v, int low, int high) { return v >= low && v <= high; }

// Works byte by byte. The cast is needed because std::tolower is undefined for negative values,
// which a plain char above 127 may be.
std::string lower(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string upper(std::string text)
{
    for (char &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool blank(const std::string &text) { return common::trim(text).empty(); }


} // namespace

TimetableRunner::TimetableRunner(TimetableHost &host, platform::Clock &clock) : m_host(host), m_timeSource(clock) {}

// A reload that has not reached the end of its file still holds it open, so the remaining handles
// are closed here.
TimetableRunner::~TimetableRunner()
{
    for (FILE *&f : m_reloadFiles)
        if (f)
            std::fclose(f);
    if (m_logFile)
        std::fclose(m_logFile);
}

// ---------------------------------------------------------------- loading

bool TimetableRunner::LoadTimetableFile(const std::string &path)
{
    if (path.empty())
        return false;
    // The file is read into a separate model, so a failed load leaves the present timetable, its
    // path and its half-read reload files as they were.
    TimetableModel fresh;
    const TimetableLoadResult r = readTimetableFile(path, m_host.layout(), fresh);
    if (!r.ok) {
        m_host.timetableNotOpened(m_host.uiText(442) + "   " + path + "   " + m_host.uiText(443));
        return false;
    }
    m_model = std::move(fresh);
    m_refusedReloadLine.fill(0);   // a refusal is told once per line of this timetable
    publishTitles();
    int withLineOne = 0;
    for (int s = 1; s <= kSequenceCount; ++s)
        if (m_model.at(s, 1))
            withLineOne |= 1 << s;
    m_withLineOne.store(withLineOne);
    // An unfinished reload was filling a sequence of the old model. Left open, it would go on
    // adding its lines to the new one.
    for (FILE *&f : m_reloadFiles)
        if (f) {
            std::fclose(f);
            f = nullptr;
        }
    m_path = path;
    m_loaded = true;
    m_current = 1;
    {
        std::lock_guard lock(m_recentMutex);
        // A new path goes to the front; a path already in the list keeps its place and is not
        // entered twice.
        if (std::find(m_recent.begin(), m_recent.end(), path) == m_recent.end())
            m_recent.insert(m_recent.begin(), path);
    }
    m_host.writeOperationLog(m_host.uiText(632) + path);
    // Damaged lines do not make the load fail. They are logged one by one after the line that
    // names the file.
    for (const common::ReadProblem &damaged : r.damagedLines)
        logDamagedLine(damaged);
    m_host.timetableReloaded();
    return true;
}

// An empty result means there is nothing to report: the save worked, or no timetable has a path
// yet. Otherwise the result is the message to show, and m_changed stays set because the changes
// are still unsaved.
std::string TimetableRunner::save()
{
    if (m_path.empty())
        return {};
    const common::WriteResult r = SaveTimetableFile(m_path, m_model);
    if (r.ok)
        m_changed.store(false);
    if (r.ok)
        return {};
    return common::saveFailureText(
        r, [this](int offset) { return m_host.uiText(common::kSaveTextBaseDesk + offset); }, m_path);
}

std::vector<std::string> TimetableRunner::recent() const
{
    // The copy is made under the lock, so the caller can go through it while setRecent or a load
    // changes the list.
    std::lock_guard lock(m_recentMutex);
    return m_recent;
}

void TimetableRunner::setRecent(std::vector<std::string> list)
{
    std::lock_guard lock(m_recentMutex);
    m_recent = std::move(list);
}

std::string TimetableRunner::filePart() const
{
    // Accepts both kinds of separator: "plans/day.txt" gives "day.txt". A path without a separator
    // is returned whole.
    const size_t cut = m_path.find_last_of("/\\");
    return cut == std::string::npos ? m_path : m_path.substr(cut + 1);
}

// ---------------------------------------------------------------- the turn

void TimetableRunner::RunTimetableStep()
{
    // Kept in a local because loading a timetable during dispatch sets m_current back to 1, while
    // the rest of this turn still belongs to the sequence it began with.
    const int s = m_current;
    if (m_running.load()) {
        TimetableSequence &seq = m_model.sequences[size_t(s)];
        const int pc = seq.programCounter;
        TimetableAction *a = m_model.at(s, pc);
        if (!a) {
            // A sequence without an action at its counter may be one whose lines were just removed
            // for a reload, so its turn is spent reading the next file line.
            if (m_reloadFiles[size_t(s)])
                continueReload(s);
            else if (monitorOpen.load() && m_monitored == s && m_lastShownLine != pc) {
                // The row names the sequence and the line it stands on.
                monitorEmptyRow(s, pc, 445);
                // Remembering the line shows the notice once, not again at each turn the sequence
                // stands here.
                m_lastShownLine = pc;
            }
        } else if (!runnable[size_t(s)]) {
            if (monitorOpen.load() && m_monitored == s && m_notRunnableNotice != s) {
                monitorEmptyRow(s, pc + 1, 446);
                m_notRunnableNotice = s;
            }
        } else {
            // Handlers change programCounter while they work. Log lines and loco checks use this
            // copy to name the line the action stands on.
            m_executingLine = pc;
            if (monitorOpen.load() && m_monitored == s)
                monitorStep(*a, s);
            // dispatch sets this itself, but continueReload does not touch it. Cleared here, the
            // counter stays put while a file is being read.
            m_advance = false;
            if (m_reloadFiles[size_t(s)]) {
                continueReload(s);
            } else {
                m_executingSequence = s;
                dispatch(*a, s); // may replace the model (NF) or this sequence's lines (NS)
                m_executingSequence = 0;
            }
            if (m_advance) {
                int16_t &counter = m_model.sequences[size_t(s)].programCounter;
                counter = counter + 1 > kLastLine ? 1 : int16_t(counter + 1);
            }
        }
    }
    // The turn passes on even if the sequence waits, is not runnable or the timetable is off, so a
    // waiting sequence does not hold up the others.
    m_current = m_current + 1 > kSequenceCount ? 1 : m_current + 1;
}

void TimetableRunner::dispatch(TimetableAction &a, int s)
{
    // Going on to the next line is the default. Handlers that jump or wait clear it, and a command
    // number with no case here does nothing and is stepped over.
    m_advance = true;
    const int id = a.commandId;
    switch (id) {
    case 13: case 14: case 15: case 120:
        soundCommand(a);
        break;
    case 21: case 22:
        flagCommand(a);
        break;
    case 23: case 24: case 25:
        jumpCommand(a, s);
        break;
    case 26: {
        const int n = ValInt(a.p1Value);
        if (inRange(n, 1, 511))
            m_host.writeOperationLog(m_host.helpText(n));
        break;
    }
    case 27: case 28: case 29: case 30: case 132:
        timerCommand(a, s);
        break;
    case 49: case 50:
        reloadCommand(a, s);
        break;
    case 83: case 84:
        clockCommand(a);
        break;
    case 100: case 101: case 102: case 133: case 135: case 136:
        counterCommand(a, s);
        break;
    case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 39: case 40: case 41: case 42:
    case 43: case 44: case 45: case 121: case 123: case 126: case 130: case 137: case 138: {
        TimetableLocoCommands::Step step{a, s, m_executingLine, m_advance};
        m_host.locoCommands().ExecuteLocoCommand(step);
        break;
    }
    case 51: case 52: case 53: case 54: {
        TimetableLocoCommands::Step step{a, s, m_executingLine, m_advance};
        m_host.locoCommands().ExecuteLocoNameCommand(step);
        break;
    }
    // Does nothing except let the sequence go on to the next line.
    case 31:
        break;
    default:
        if ((id >= 64 && id <= 82) || id == 122 || id == 127 || id == 131 || id == 134) {
            testCommand(a, s);
        } else if ((id >= 1 && id <= 12) || (id >= 16 && id <= 20) || id == 124 || id == 125 || (id >= 46 && id <= 48) ||
                   (id >= 55 && id <= 63) || (id >= 85 && id <= 99) || id == 128 || id == 129) {
            TimetableLocoCommands::Step step{a, s, m_executingLine, m_advance};
            m_host.objectCommands().ExecuteObjectCommand(step);
        }
        break;
    }
}

// ---------------------------------------------------------------- switching

std::string TimetableRunner::traceLine(const std::string &text) const
{
    // Keeps the last eight digits of the millisecond time, so 1234567890 is written as 34567890.
    // The number starts again from zero after 100,000 seconds, a little under 28 hours.
    return common::zeroPadded(m_timeSource.nowMs() % 100000000, 8) + " - " + m_host.timeOfDay() + text;
}

// Both ways of switching on call this before m_running is set. Counters are not reset here, so
// their values carry over from the last run.
void TimetableRunner::clearRunState()
{
    m_timers.fill(Timer{});
    m_shownSeconds.fill(0);
    {
        // Flags are the one part reset here that flagsCopy hands out under this mutex, so the lock
        // covers them alone.
        std::lock_guard lock(m_viewMutex);
        m_flags.fill(0);
    }
    // Switched on anew, a sequence asks again for a loco the command station refused.
    for (TimetableSequence &seq : m_model.sequences)
        seq.refusedLoco.clear();
}

// Gives a hint and no more: the timetable is switched on all the same, and sequences can be made
// runnable while it runs.
void TimetableRunner::sayWhenNoSequenceRuns()
{
    // A new folder starts with every sequence not runnable; the line says where to change it.
    for (int s = 1; s <= kSequenceCount; ++s)
        if (runnable[size_t(s)])
            return;
    m_host.writeOperationLog(m_host.uiText(609));
}

void TimetableRunner::SwitchTimetable(int mode, bool buttonPressed, bool notify)
{
    const std::string file = filePart();
    if (settingsDialogOpen.load()) {
        m_host.timetableButton(false);
        m_host.writeOperationLog(m_host.uiText(665));
        return;
    }
    if (!m_loaded) {
        m_host.timetableButton(false);
        m_host.writeOperationLog(m_host.uiText(406));
    } else if (timetableWindowOpen.load()) {
        m_host.timetableButton(false);
        m_host.writeOperationLog(m_host.uiText(405));
    } else if (mode == 1 && buttonPressed) {
        m_host.setHighPriority(true);
        if (m_host.traceOn())
            m_host.appendTrace(traceLine(" -  --->> Fahrplan ein"));
        m_host.writeOperationLog(m_host.uiText(400) + file + m_host.uiText(401));
        sayWhenNoSequenceRuns();
        m_host.timetableButton(true);
        // No line matches 0, so the monitor shows the current line again even if it was the last
        // one shown before.
        m_lastShownLine = 0;
        if (monitorOpen.load())
            chooseMonitoredSequence(monitorSequenceField.load());
        clearRunState();
        // Set after clearRunState, so no turn works with timers or flags left from the previous
        // run.
        m_running.store(true);
    } else if (mode == 1) {
        // Cleared before the pending writes are dropped, so turns that begin after this add no new
        // ones.
        m_running.store(false);
        m_host.setHighPriority(false);
        if (m_host.traceOn())
            m_host.appendTrace(traceLine(" -  --->> Fahrplan aus"));
        m_host.writeOperationLog(m_host.uiText(400) + file + m_host.uiText(402));
        m_host.timetableButton(false);
        m_host.dropTimetableWrites();
        m_host.locoCommands().timetableSwitchedOff();
    } else if (m_running.load()) {
        m_host.writeOperationLog(m_host.uiText(400) + file + m_host.uiText(403));
    } else {
        m_host.timetableButton(true);
        m_host.setHighPriority(true);
        if (m_host.traceOn())
            m_host.appendTrace(traceLine(" -  --->> Fahrplan Neustart"));
        for (int s = 1; s <= kSequenceCount; ++s)
            if (m_model.sequences[size_t(s)].programCounter > 0)
                m_model.sequences[size_t(s)].programCounter = 1;
        m_host.writeOperationLog(m_host.uiText(400) + file + m_host.uiText(404));
        sayWhenNoSequenceRuns();
        m_host.dropTimetableWrites();
        clearRunState();
        m_current = 1;
        m_running.store(true);
        m_lastShownLine = 0;
        if (monitorOpen.load())
            chooseMonitoredSequence(monitorSequenceField.load());
    }
    // Sends the requested mode together with the state actually reached, so the receiver can tell
    // a refused start from a successful one.
    if (notify)
        m_host.sendNetStateMessage(mode, m_running.load() ? 1 : 0);
}

void TimetableRunner::setLastKey(int key)
{
    // The same mutex covers the test of command 77, which reads the key and clears it in one go.
    std::lock_guard lock(m_keyMutex);
    m_lastKey = key;
}

void TimetableRunner::setProgramCounter(int sequence, int line)
{
    // A sequence or line out of range is ignored and the counter keeps its value.
    if (inRange(sequence, 1, kSequenceCount) && inRange(line, 1, kLastLine - 1))
        m_model.sequences[size_t(sequence)].programCounter = int16_t(line);
}

// Bit s of boxes is the tick for sequence s and bit 0 is not used: 10, binary 1010, ticks
// sequences 1 and 3. Sequences whose tick did not change are left alone.
void TimetableRunner::setRunnableSequences(int boxes, bool ctrl)
{
    for (int s = 1; s <= kSequenceCount; ++s) {
        const bool ticked = (boxes >> s) & 1;
        if (runnable[size_t(s)] == ticked)
            continue;
        if (ticked && ctrl)
            m_model.sequences[size_t(s)].programCounter = 1;
        runnable[size_t(s)] = ticked;
    }
}

// Moves the due time one second into the past instead of clearing the timer. The waiting command
// then finds it due at its next turn and finishes in the normal way, clearing its displays too.
// Idle timers stay idle.
void TimetableRunner::expireTimer(int timer)
{
    if (inRange(timer, 0, 255) && m_timers[size_t(timer)].state != 0)
        m_timers[size_t(timer)].due = m_timeSource.nowMs() - 1000;
}

void TimetableRunner::setFlag(int flag, bool set)
{
    if (inRange(flag, 0, 255))
        setFlagValue(flag, set ? 1 : 0);
}

// Does not check n, so callers must keep it within 0 to 255, as setFlag and flagCommand do.
void TimetableRunner::setFlagValue(int n, int value)
{
    std::lock_guard lock(m_viewMutex);
    m_flags[size_t(n)] = value;
}

std::array<int, 256> TimetableRunner::flagsCopy() const
{
    std::lock_guard lock(m_viewMutex);
    return m_flags;
}

// Copies the titles out of the model so that titlesCopy does not have to read it while a load
// replaces it. Has to be called again whenever a title may have changed, as after a load or a
// header read by a reload.
void TimetableRunner::publishTitles()
{
    std::lock_guard lock(m_viewMutex);
    for (int s = 1; s <= kSequenceCount; ++s)
        m_titles[size_t(s)] = m_model.sequences[size_t(s)].title;
}

std::array<std::string, kSequenceCount + 1> TimetableRunner::titlesCopy() const
{
    std::lock_guard lock(m_viewMutex);
    return m_titles;
}

// ---------------------------------------------------------------- flags, jumps

void TimetableRunner::flagCommand(const TimetableAction &a)
{
    const int n = ValInt(a.p1Value);
    // m_advance is still set here, so a flag number out of range is skipped and the sequence goes
    // on.
    if (!inRange(n, 0, 255))
        return;
    setFlagValue(n, a.commandId == 21 ? 1 : 0);
    if (flagsWindowOpen.load())
        m_host.flagShown(n, m_flags[size_t(n)] != 0);
}

void TimetableRunner::jumpCommand(const TimetableAction &a, int s)
{
    // The counter is set below, so it must not also be stepped on. With a target out of range it
    // is not set, and the sequence stays on this line.
    m_advance = false;
    const int target = ValInt(a.p1Value);
    if (!inRange(target, 0, kLastLine))
        return;
    int16_t &pc = m_model.sequences[size_t(s)].programCounter;
    if (a.commandId == 23) {
        pc = int16_t(target);
    } else if (a.commandId == 24) {
        // A sequence that calls itself without returning would grow its return list for
        // good: past kMaxCallDepth its oldest return address is forgotten (logged once).
        const auto own = [s](const ReturnAddress &r) { return r.sequence == s; };
        if (std::count_if(m_returns.begin(), m_returns.end(), own) >= kMaxCallDepth) {
            // New addresses are added at the back, so the first one found from the front is this
            // sequence's oldest. The list is shared by the sequences, hence the search by number.
            m_returns.erase(std::find_if(m_returns.begin(), m_returns.end(), own));
            if (!m_callDepthLogged[size_t(s)]) {
                m_callDepthLogged[size_t(s)] = true;
                m_host.writeOperationLog(sequenceLineHead(texts(), s, pc) + " " +
                                         common::fillPlaceholders(m_host.uiText(1172), {std::to_string(kMaxCallDepth)}));
            }
        }
        m_returns.push_back({s, pc});
        pc = int16_t(target);
    } else {
        // Searched from the back, so nested calls return in reverse order and other sequences'
        // addresses are passed over. If this sequence has no address stored, it stays on the line.
        for (auto it = m_returns.rbegin(); it != m_returns.rend(); ++it)
            if (it->sequence == s) {
                pc = int16_t(std::min(it->line + 1, kLastLine));
                // it.base() refers to the element after the one found; next(it).base() is the
                // forward iterator to the found one itself, which erase needs.
                m_returns.erase(std::next(it).base());
                // After a return, running into the depth limit again is logged again.
                m_callDepthLogged[size_t(s)] = false;
                return;
            }
    }
}

// ---------------------------------------------------------------- timers and counters

int TimetableRunner::draw(int high)
{
    // Both ends are included. high must be at least 2, or the distribution is undefined; the
    // callers check this before they draw.
    return std::uniform_int_distribution<int>(2, high)(m_random);
}

std::string TimetableRunner::drawLog(int s, int what, int n, int r) const
{
    return sequenceLineHead(texts(), s, m_executingLine) + " " + common::fillPlaceholders(m_host.uiText(1173), {m_host.uiText(what), std::to_string(n), std::to_string(r)});
}

// Command 27 starts a timer in state 2 and lets the sequence go on; command 71 can test it later.
// The others hold the sequence: the first turn stores a due time in state 1, later turns find it
// not yet reached, and the turn that finds it due frees the timer and goes on.
void TimetableRunner::timerCommand(const TimetableAction &a, int s)
{
    const int t = ValInt(a.p1Value);
    int v = ValInt(a.p3Value);
    const int id = a.commandId;
    if (!inRange(t, 0, 255))
        return;
    const int low = id == 132 ? 2 : 0;
    // Command 28 counts in tenths of a second, so 7 means 700 ms; the other commands count
    // seconds, up to one hour.
    const int high = id == 28 ? 9 : 3600;
    if (!inRange(v, low, high))
        return;
    Timer &timer = m_timers[size_t(t)];
    const int64_t now = m_timeSource.nowMs();
    if (id == 27) {
        timer = Timer{now + int64_t(v) * 1000 + m_host.secondsTimerCorrection(), 2, s};
        return;
    }
    m_advance = false;
    // Any state but 1 begins a new wait, so a timer that command 27 left in state 2 is
    // overwritten.
    if (timer.state != 1) {
        int64_t due = 0;
        if (id == 28) {
            due = now + int64_t(v) * 100 + m_host.shortTimerCorrection();
        } else if (id == 132) {
            // Drawn once, in the turn that begins the wait. Later turns compare with the stored
            // due time, so the length does not change while waiting.
            const int r = draw(v);
            m_host.writeOperationLog(drawLog(s, 1174, t, r) + " " + m_host.uiText(1176));
            due = now + int64_t(r) * 1000;
        } else {
            if (id == 29) {
                const LocoList *locos = m_host.locoList();
                const LocoEntry *loco = locos ? locos->CheckLocoInList(a.p2Value, s, m_executingLine) : nullptr;
                // The loco's own adjustment is in seconds and may be negative. A wait of 3 with an
                // adjustment of -5 becomes 0, not a due time in the past.
                if (loco)
                    v = std::max(0, v + loco->timerAdjustment);
            }
            due = now + int64_t(v) * 1000 + m_host.secondsTimerCorrection();
        }
        timer = Timer{due, 1, s};
        return;
    }
    const bool counts = id == 29 || id == 30 || id == 132;
    if (now < timer.due) {
        if (counts)
            ShowTimerInDisplays(t, true);
        return;
    }
    timer = Timer{};
    if (counts)
        ShowTimerInDisplays(t, false);
    // Only the turn that finds the timer due lets the sequence go on.
    m_advance = true;
}

// What a display linked to a running timer shows: "T%1: %2 Sek", %1 the timer, %2 the
// seconds left.
constexpr int kTimerDisplayText = 1221;

void TimetableRunner::ShowTimerInDisplays(int t, bool running)
{
    // Displays link timers 1..255; 0 is what every display without a timer holds.
    const diagram::Layout *layout = m_host.layout();
    if (!layout || t < 1 || t > 255)
        return;
    const int64_t left = m_timers[size_t(t)].due - m_timeSource.nowMs();
    // Rounded up, so the display reaches 0 only when the timer is due: 2001 ms left shows 3, and 1
    // ms still shows 1.
    const int64_t seconds = left > 0 ? (left + 999) / 1000 : 0;
    // The layout may hold more displays than m_shownSeconds has places; the smaller size keeps
    // both indexes valid.
    const size_t count = std::min(layout->displays.size(), m_shownSeconds.size());
    for (size_t d = 1; d < count; ++d) {
        if (layout->displays[d].timer != t)
            continue;
        if (!running) {
            m_shownSeconds[d] = 0;
            // m_shownSeconds is back at 0 as well, so the next run of the timer draws its first
            // nonzero second.
            m_host.drawDisplayText(int(d), "   ");
        } else if (seconds != m_shownSeconds[d]) {
            // A waiting command calls this at each of its turns, so the text is drawn only when
            // the second has changed.
            m_shownSeconds[d] = seconds;
            m_host.drawDisplayText(int(d), common::fillPlaceholders(m_host.uiText(kTimerDisplayText),
                                                                    {std::to_string(t), std::to_string(seconds)}));
        }
    }
}

void TimetableRunner::showCounter(int n)
{
    if (!countersWindowOpen.load())
        return;
    // A window opened anew shows nothing yet.
    const int openings = m_countersOpenings.load();
    // Comparing the number of openings also notices a window that was closed and opened again
    // between two calls.
    if (openings != m_seenCountersOpenings) {
        m_seenCountersOpenings = openings;
        // Counters hold 0 to 999, so -1 matches none of them and each is reported the next time it
        // is shown.
        m_shownCounters.fill(-1);
    }
    if (m_shownCounters[size_t(n)] == m_counters[size_t(n)])
        return;
    m_shownCounters[size_t(n)] = m_counters[size_t(n)];
    m_host.counterShown(n, m_counters[size_t(n)]);
}

void TimetableRunner::counterCommand(const TimetableAction &a, int s)
{
    const int n = ValInt(a.p1Value);
    // This return comes before changeCounter can clear m_advance, so a command with a bad number
    // is skipped, the branching 135 and 136 included.
    if (!inRange(n, 0, 255) || !inRange(ValInt(a.p3Value), 0, 999))
        return;
    changeCounter(a, s, m_counters[size_t(n)]);
    showCounter(n);
}

void TimetableRunner::changeCounter(const TimetableAction &a, int s, int &c)
{
    const int n = ValInt(a.p1Value);
    const int w = ValInt(a.p3Value);
    const int id = a.commandId;
    switch (id) {
    case 100: c = w; break;
    // Counters run in a ring: 999 is followed by 0, and counting down from 0 gives 999.
    case 101: c = c >= 999 ? 0 : c + 1; break;
    case 102: c = c <= 0 ? 999 : c - 1; break;
    case 133:
        // A draw from 2 up to a value below 2 has no result.
        if (w >= 2) {
            const int r = draw(w);
            m_host.writeOperationLog(drawLog(s, 1175, n, r));
            c = r;
        }
        break;
    case 135:
    case 136: {
        // Counts and branches in one step, which makes a loop. With a limit of 3 and a counter at
        // 0, command 135 takes thenLine at 1, 2 and 3; the fourth time the counter is no longer
        // below 3 and elseLine is taken. 136 does the same downwards.
        m_advance = false;
        if (!inRange(a.thenLine, 0, kLastLine) || !inRange(a.elseLine, 0, kLastLine))
            return;
        int16_t &pc = m_model.sequences[size_t(s)].programCounter;
        if (id == 135 ? c < w : c > w) {
            c += id == 135 ? 1 : -1;
            pc = a.thenLine;
        } else {
            pc = a.elseLine;
        }
        break;
    }
    }
}

// ---------------------------------------------------------------- tests

void TimetableRunner::testCommand(const TimetableAction &a, int s)
{
    m_advance = false;
    if (!inRange(a.thenLine, 0, kLastLine) || !inRange(a.elseLine, 0, kLastLine))
        return;
    int16_t &pc = m_model.sequences[size_t(s)].programCounter;
    // Set before the test, so elseLine holds both when the condition is false and when its
    // parameters do not allow a test.
    pc = a.elseLine;
    bool ok = true;
    const bool holds = testCondition(a, s, ok);
    if (ok && holds)
        m_model.sequences[size_t(s)].programCounter = a.thenLine;
}

// Returns whether the condition holds. ok turns false when a parameter is out of range or the
// layout is missing. Commands 67, 77 and 134 also change state when tested, so a condition must be
// evaluated just once per turn.
bool TimetableRunner::testCondition(const TimetableAction &a, int s, bool &ok)
{
    const int id = a.commandId;
    const int av = ValInt(a.p1Value);
    const int c = ValInt(a.p3Value);
    const std::string &text = a.p2Value;
    const diagram::Layout *layout = m_host.layout();
    // Each call overwrites ok. That works because a case returns at its first failed check and so
    // never lets a later one hide it.
    auto check = [&ok](bool inside) {
        ok = inside;
        return inside;
    };
    auto bitSet = [this](int line, int address, int bit) {
        // Bits are numbered from 1 to 8, so bit 8 is shifted down by 7 places: a value of 0x80 has
        // just bit 8 set.
        return ((m_host.busValue(line, address) >> (bit - 1)) & 1) != 0;
    };
    auto busPlace = [](int line, int address) { return inRange(line, 0, 7) && inRange(address, 0, 111); };
    switch (id) {
    case 64: {
        const int line = ValInt(text);
        if (!check(busPlace(line, av) && inRange(c, 1, 8)))
            return false;
        return bitSet(line, av, c);
    }
    case 65: {
        if (!check(layout && inRange(av, 1, int(layout->blocks.size()) - 1)))
            return false;
        const diagram::Block &b = layout->blocks[size_t(av)];
        if (!check(busPlace(b.busLine, b.address) && inRange(b.bit, 1, 8)))
            return false;
        const bool occupied = bitSet(b.busLine, b.address, b.bit);
        const std::string word = lower(text);
        if (word == "belegt")
            return occupied;
        if (word == "frei")
            return !occupied;
        // The request is read from the block's state, whereas the words before it look at the
        // occupancy bit on the bus; the next word needs both.
        if (word == "angefordert")
            return b.state == 2;
        if (word == "verf\xC3\xBCgbar")
            return b.state == 0 && !occupied;
        return false;
    }
    case 66:
        // Address 127 lies outside the range busPlace accepts, so it is read directly.
        return m_host.busValue(0, 127) != 0;
    case 67:
        if (!check(inRange(av, 0, 255)))
            return false;
        if (m_counters[size_t(av)] != 0)
            return false;
        // Test and change happen in the same turn, so of several sequences testing a counter at 0
        // just one gets through, provided c is not 0. A value out of range leaves the counter at 0
        // but the test still holds.
        if (inRange(c, 0, 999)) {
            m_counters[size_t(av)] = c;
            showCounter(av);
        }
        return true;
    case 68: {
        if (!check(layout && inRange(av, 0, int(layout->routes.size()) - 1)))
            return false;
        const diagram::Route &r = layout->routes[size_t(av)];
        // A blank text accepts a route set by any requester; otherwise the requester must match
        // exactly.
        return (r.state == 5 || r.state == 6) && (blank(text) || r.requester == text);
    }
    case 69:
        if (!check(inRange(av, 0, 127)))
            return false;
        return locoTest(id, text, av, s);
    case 70: case 73: case 79:
        // The value is compared for command 69 alone, so 0 is merely a filler here.
        return locoTest(id, text, 0, s);
    case 71:
        if (!check(inRange(av, 0, 255) && inRange(c, 0, 3600)))
            return false;
        // Holds when no more than c seconds are left: 8 seconds left pass with c = 10 but not with
        // c = 5. A timer that is idle or in state 1 passes as well, since only command 27 starts
        // the kind tested here.
        return m_timers[size_t(av)].state != 2 ||
               m_timers[size_t(av)].due <= m_timeSource.nowMs() + int64_t(c) * 1000;
    case 72:
        if (!check(inRange(av, 0, 255)))
            return false;
        return m_flags[size_t(av)] != 0;
    case 74: {
        if (!check(layout && inRange(av, 1, int(layout->blocks.size()) - 1)))
            return false;
        const diagram::Block &b = layout->blocks[size_t(av)];
        // c selects the loco to compare: 0 the occupant, 2 the detected one. With 1 the block must
        // also be occupied on the bus, and a pending request will do in place of the named
        // occupant.
        if (c == 0)
            return b.occupantLoco == text;
        if (c == 1)
            return (b.occupantLoco == text || !b.requestLoco.empty()) && busPlace(b.busLine, b.address) &&
                   inRange(b.bit, 1, 8) && bitSet(b.busLine, b.address, b.bit);
        if (c == 2)
            return b.detectedLoco == text;
        return false;
    }
    case 75:
        if (!check(layout && inRange(av, 0, std::min(511, int(layout->buttons.size()) - 1))))
            return false;
        return layout->buttons[size_t(av)].state != 0;
    case 76: {
        if (!check(layout && inRange(av, 0, int(layout->signals.size()) - 1)))
            return false;
        const diagram::Signal &sig = layout->signals[size_t(av)];
        static const char *const aspects[] = {"HP0", "HP1", "HP2", "SH1"};
        // The position in the table is the aspect number, so "HP2" holds when the signal shows
        // aspect 2.
        for (int k = 0; k < 4; ++k)
            if (text == aspects[k])
                return sig.aspect == k;
        return text == "angefordert" && !sig.requestLoco.empty();
    }
    case 77: {
        std::lock_guard lock(m_keyMutex);
        const int key = m_lastKey;
        if (key <= 0)
            return false;
        // The key is used up by the first test that sees it, whether it matches or not, so one key
        // press answers one test.
        m_lastKey = 0;
        return !a.p1Written.empty() && key == static_cast<unsigned char>(a.p1Written[0]);
    }
    case 78:
        // Compares as hour times 100 plus minute: at 14:05 the clock counts as 1405, so 1400 holds
        // and 1410 does not. Once reached, the condition stays true until the model clock passes
        // midnight.
        return av <= m_clock.hour * 100 + m_clock.minute;
    case 80: {
        if (!check(layout && inRange(av, 0, int(layout->turnouts.size()) - 1)))
            return false;
        const diagram::Turnout &t = layout->turnouts[size_t(av)];
        if (text == "angefordert")
            return !t.requestLoco.empty();
        if (text == "rund")
            return t.shownPosition == 1;
        if (text == "gerade")
            return t.shownPosition == 0;
        return false;
    }
    case 81: {
        if (!check(layout && inRange(av, 0, std::min(4, int(layout->turntables.size()) - 1))))
            return false;
        const diagram::Turntable &t = layout->turntables[size_t(av)];
        if (!check(busPlace(t.busLine, t.address)))
            return false;
        const int value = m_host.busValue(t.busLine, t.address);
        // The top bit must be clear and the low six bits must equal c: with c = 5 a value of 0x05
        // holds, 0x85 does not.
        return (value & 0x80) == 0 && (value & 0x3F) == c;
    }
    case 82: {
        if (!check(inRange(av, 0, 255)))
            return false;
        const int value = m_counters[size_t(av)];
        const char first = text.empty() ? ' ' : char(std::toupper(static_cast<unsigned char>(text[0])));
        // Only the first letter counts, in either case: G asks for greater, K for smaller, and
        // anything else, an empty text included, for equal.
        return first == 'G' ? value > c : first == 'K' ? value < c : value == c;
    }
    case 122:
        return m_host.soundAvailable() && m_host.soundPlaying();
    case 127: {
        if (!check(inRange(av, 0, 20)))
            return false;
        const LocoList *locos = m_host.locoList();
        const LocoEntry *loco = locos ? locos->CheckLocoInList(text, s, m_executingLine) : nullptr;
        return loco && loco->category == av;
    }
    case 131:
        if (!check(layout && inRange(av, 0, std::min(511, int(layout->leds.size()) - 1))))
            return false;
        return layout->leds[size_t(av)].state != 0;
    case 134: {
        // A draw needs an upper end of at least 2.
        if (!check(inRange(av, 0, 255) && inRange(c, 2, 999)))
            return false;
        // Like command 67, but with a drawn value. The draw is at least 2, so the test fails from
        // then on until the counter is back at 0.
        if (m_counters[size_t(av)] != 0)
            return false;
        const int r = draw(c);
        m_host.writeOperationLog(drawLog(s, 1175, av, r));
        m_counters[size_t(av)] = r;
        showCounter(av);
        return true;
    }
    }
    // Reached by command numbers without a case above. ok is still true, but the sequence takes
    // elseLine.
    return false;
}

bool TimetableRunner::locoTest(int id, const std::string &name, int value, int s)
{
    const LocoList *locos = m_host.locoList();
    const LocoEntry *loco = locos ? locos->CheckLocoInList(name, s, m_executingLine) : nullptr;
    if (!loco)
        return false;
    // Locos with a decoder format have their state in a registry slot, the others in a single byte
    // on the bus. Asking for the slot registers the loco for this sequence, so even a mere test
    // may take one.
    if (loco->decoderFormat != 0) {
        const int slot = m_host.locoRegistry().RegisterSequenceLoco(s, loco->decoderAddress, loco->name);
        // 255 means that no slot was given, so there is no state to test.
        if (slot == 255)
            return false;
        const SequenceLocoRegistry::SlotValues v = m_host.locoRegistry().slotValues(slot);
        switch (id) {
        case 69: return (v.speed & 0x7F) == value;
        case 79: return (v.speed & 0x80) == 0;
        case 73: return (v.lightGroup & 0x02) != 0;
        default: return (v.functions & 0x01) != 0;
        }
    }
    // One byte holds the whole state. With 0x4C the low five bits give 12 for command 69, 79 holds
    // because 0x20 is clear, 73 holds because 0x40 is set, and 70 does not because 0x80 is clear.
    const int b = m_host.busValue(0, loco->sxAddress);
    switch (id) {
    case 69: return (b & 0x1F) == value;
    case 79: return (b & 0x20) == 0;
    case 73: return (b & 0x40) != 0;
    default: return (b & 0x80) != 0;
    }
}

// ---------------------------------------------------------------- clock and sound

void TimetableRunner::clockCommand(const TimetableAction &a)
{
    if (a.commandId == 83) {
        // Hour and minute are kept, so command 78 goes on comparing with the time at which the
        // clock stopped.
        m_clock.running = false;
        m_host.clockStatus({}, m_host.uiText(660));
        return;
    }
    std::string time = a.p1Written;
    if (time.size() < 4)
        time.insert(0, 4 - time.size(), '0');
    const int hour = ValInt(time.substr(0, 2));
    const int minute = ValInt(time.substr(2, 2));
    int factor = ValInt(a.p3Value) & 0xFF;
    // The factor divides 1000 below, so it must not be 0. The mask can produce a 0 too: 256
    // becomes 0 and then 1.
    if (factor == 0)
        factor = 1;
    if (!inRange(hour, 0, 23) || !inRange(minute, 0, 59))
        return;
    m_clock.hour = hour;
    m_clock.minute = minute;
    m_clock.second = 0;
    m_clock.factor = factor;
    // nextMinute holds the time of the next model second, not minute: a factor of 10 makes it due
    // after 100 ms.
    m_clock.nextMinute = m_timeSource.nowMs() + 1000 / factor;
    m_clock.running = true;
    m_clock.changed = true;
    showModelClockStatus();
}

void TimetableRunner::showModelClockStatus()
{
    const std::string f = common::zeroPadded(m_clock.factor, 2);
    m_host.clockStatus("    M:" + f + "   " + common::zeroPadded(m_clock.hour, 2) + ":" +
                           common::zeroPadded(m_clock.minute, 2),
                       m_host.uiText(660) + " M: " + f);
}

// Returns true when a model second has passed. The clock stands still while the timetable is
// switched off.
bool TimetableRunner::RunModelClock()
{
    if (!m_clock.running || !running())
        return false;
    const int64_t now = m_timeSource.nowMs();
    if (now < m_clock.nextMinute)
        return false;
    // Counted from now and not from the old due time, so a late call moves the clock by one second
    // and does not make up for the delay.
    m_clock.nextMinute = now + 1000 / std::max(1, m_clock.factor);
    if (++m_clock.second < 60)
        return true;
    m_clock.second = 0;
    if (++m_clock.minute == 60) {
        m_clock.minute = 0;
        m_clock.hour = (m_clock.hour + 1) % 24;
    }
    // Seconds are not shown, so the status is written just when the minute changes.
    showModelClockStatus();
    return true;
}

void TimetableRunner::soundCommand(const TimetableAction &a)
{
    if (!m_host.soundAvailable()) {
        // A timetable may reach sound commands again and again, so the missing sound is logged
        // once.
        if (!m_soundMissingLogged)
            m_host.writeOperationLog(m_host.uiText(495));
        m_soundMissingLogged = true;
        return;
    }
    switch (a.commandId) {
    case 13:
        m_host.stopSound();
        break;
    case 14: {
        std::string name = "Sound\\" + upper(a.p2Value);
        // The extension is looked for in the last five characters only: "Sound\BELL.WAV" has 14,
        // the search starts at 9 and finds it at 10. The name is in capitals by now, so "bell.wav"
        // gets no second extension.
        const size_t tail = name.size() >= 5 ? name.size() - 5 : 0;
        if (name.find(".WAV", tail) == std::string::npos)
            name += ".WAV";
        switch (m_host.playSound(name, ValInt(a.p1Value) == 2)) {
        case TimetableHost::SoundResult::Missing:
            m_host.writeOperationLog(m_host.uiText(1177) + " " + name + m_host.uiText(493));
            break;
        case TimetableHost::SoundResult::NotLoaded:
            m_host.writeOperationLog(m_host.uiText(1177) + " " + name + m_host.uiText(494));
            break;
        case TimetableHost::SoundResult::Played:
            break;
        }
        break;
    }
    case 15:
        m_host.beep(1000, 100);
        break;
    case 120:
        // Each value is limited to 0 to 255 before scaling, so the largest result is 255 * 254 =
        // 64770, which fits into 16 bits.
        m_host.setSoundVolume(std::clamp(ValInt(a.p1Value), 0, 255) * 254, std::clamp(ValInt(a.p3Value), 0, 255) * 254);
        break;
    }
}

// ---------------------------------------------------------------- reloading

void TimetableRunner::reloadCommand(const TimetableAction &a, int s)
{
    m_advance = false;
    // The action belongs to the model that a reload replaces: take what is needed first.
    const std::string name = a.p2Value;
    const int id = a.commandId;
    const int q = ValInt(a.p3Value);
    const size_t cut = m_path.find_last_of("/\\");
    // The name is taken relative to the folder of the loaded timetable: with "plans/day.txt"
    // loaded, "night.txt" becomes "plans/night.txt".
    const std::string path = (cut == std::string::npos ? std::string() : m_path.substr(0, cut + 1)) + name;
    if (id == 50 && !inRange(q, 1, kSequenceCount))
        return;
    // A name that leaves the timetable's folder is refused; the sequence stands on the line,
    // and the refusal is logged once for it.
    if (!staysInTimetableFolder(name)) {
        const int pc = m_model.sequences[size_t(s)].programCounter;
        if (m_refusedReloadLine[size_t(s)] != pc)
            m_host.writeOperationLog(m_host.uiText(kTextReloadOutsideFolder) + name);
        m_refusedReloadLine[size_t(s)] = pc;
        return;
    }
    // An accepted name forgets the earlier refusal, so a later one on the same line is logged
    // again.
    m_refusedReloadLine[size_t(s)] = 0;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        m_host.writeOperationLog(m_host.uiText(496) + path + m_host.uiText(497));
        return;
    }
    // Here the file was opened just to find out whether it can be read; the load opens it by its
    // path. After the load the action a may be gone and must not be used.
    if (id == 49) {
        std::fclose(file);
        LoadTimetableFile(path);
        return;
    }
    m_reloadSource = q;
    if (m_reloadFiles[size_t(s)])
        std::fclose(m_reloadFiles[size_t(s)]);
    m_reloadFiles[size_t(s)] = file;
    m_reloadNames[size_t(s)] = name;
    m_reloadLineNumbers[size_t(s)] = 0;
    // Comes last, once the file is open, so a file that cannot be opened leaves the sequence as it
    // was. continueReload then fills in the lines over the next turns.
    m_model.removeSequence(s);
}

void TimetableRunner::continueReload(int s)
{
    FILE *&file = m_reloadFiles[size_t(s)];
    std::string bytes;
    int ch = 0;
    // Reads a single line per turn, so the other sequences keep running during a long reload.
    while ((ch = std::fgetc(file)) != EOF && ch != '\n')
        bytes += char(ch);
    if (ch == EOF && bytes.empty()) {
        std::fclose(file);
        file = nullptr;
        m_model.sequences[size_t(s)].programCounter = 1;
        return;
    }
    // Counts the lines skipped below as well, so a damaged line is reported with its real place in
    // the file.
    const int lineNumber = ++m_reloadLineNumbers[size_t(s)];
    const std::vector<std::string> lines = common::decodeTextLines(bytes, common::TextEncoding::Cp1252);
    const std::string line = lines.empty() ? std::string() : lines.front();
    const size_t comma = line.find(',');
    if (line.empty() || line[0] == ';' || comma == std::string::npos || ValInt(line.substr(0, comma)) != m_reloadSource)
        return;
    // Swaps the number of the source sequence for this one: read for sequence 7, the line
    // "3,5,..." becomes " 7,5,...", so the lines of one sequence can be loaded into another.
    const std::string own = " " + std::to_string(s) + line.substr(comma);
    common::TimetableLineRead read;
    const TimetableAction *a = m_model.ParseTimetableLine(own, m_host.layout(), &read);
    if (!read.what.empty())
        logDamagedLine({m_reloadNames[size_t(s)], lineNumber, read.what, read.done, {}});
    // A header read again gives the sequence its new title.
    if (a && a->line == 0)
        publishTitles();
}

void TimetableRunner::logDamagedLine(const common::ReadProblem &problem)
{
    m_host.writeOperationLog(common::readProblemText(
        problem, [this](int offset) { return m_host.uiText(kDeskReadProblemTextBase + offset); }));
}

} // namespace automation
