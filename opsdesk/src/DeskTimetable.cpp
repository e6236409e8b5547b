/*
 * Joins the timetable runner to the rest of the desk, in both directions. Worker commands enter
 * through execute(), which hands most of them to m_runner; the runner was given this object and
 * reaches the desk through it for bus values, sound, texts, logs and locos. Results for the window
 * go to m_gui, and those calls do nothing while it is null. Sequence lines restored before a
 * timetable is loaded wait in m_waitingLines until timetableReloaded() gives them to the runner.
 */
#include "opsdesk/DeskTimetable.h"

#include "common/ProgramVersion.h"
#include "opsdesk/DeskCore.h"
#include "common/ReadProblem.h"

#include <ctime>
#include <utility>
#include <sys/resource.h>
#include <unistd.h>

namespace opsdesk {

// The runner receives this object while it is still under construction, and the core's clock with
// it, so the core must already have its clock at this point.
DeskTimetable::DeskTimetable(DeskCore &core) : m_core(core), m_runner(*this, core.clock()) {}

// True means that the code belongs to the timetable, even when the command was refused; false is
// returned only for a code without a case here.
bool DeskTimetable::execute(const WorkerCommand &c)
{
    switch (c.code) {
    case cmd::SwitchTimetable:
        // a1 mode (1 on/off, 0 restart), a2 the state of the timetable button.
        m_runner.SwitchTimetable(c.a1, c.a2 != 0, true);
        return true;
    case cmd::TimetableField:
        m_runner.timetableWindowField(c.a2, c.a3, c.a4, c.a1 != 0, c.s2);
        return true;
    case cmd::TimetableLog:
        m_runner.switchLog(c.a1 != 0, m_core.diagramPath, common::versionNumberText());
        return true;
    case cmd::RunnableSequences:
        m_runner.setRunnableSequences(c.a1, c.ctrl);
        return true;
    case cmd::ExpireTimer:
        m_runner.expireTimer(c.a1);
        return true;
    case cmd::TimetableFlag:
        m_runner.setFlag(c.a1, c.a2 != 0);
        return true;
    case cmd::TimetableCounter:
        // The arguments change places: a2 is the sequence and a1 the line it goes to.
        m_runner.setProgramCounter(c.a2, c.a1);
        return true;
    case cmd::DisplayEntry:
        // The one command that bypasses the runner: the answer goes straight to the object
        // commands.
        m_core.deskObjects().commands().displayEntryAnswered(c.a1 != 0, c.a3 != 0, c.a2, c.s1, c.s2);
        return true;
    case cmd::MonitorSequence:
        // a2 1: the monitor has just opened; 2: it has closed (after an opening still queued).
        if (c.a2 == 1 || c.a2 == 2)
            m_runner.monitorOpen = c.a2 == 1;
        // Done for every a2, so a command with another a2 changes the monitored sequence and
        // leaves monitorOpen as it was.
        m_runner.chooseMonitoredSequence(c.a1);
        return true;
    case cmd::LoadTimetable:
        // A running timetable is not replaced under its sequences: the request is logged and
        // dropped, but still counts as handled.
        if (m_runner.running()) {
            m_core.log().WriteOperationLog(uiText(1162));
            return true;
        }
        m_runner.LoadTimetableFile(c.s2);
        return true;
    default:
        return false;
    }
}

std::string DeskTimetable::uiText(int number) const { return m_core.texts().uiText(number); }

void DeskTimetable::writeOperationLog(const std::string &text) { m_core.log().WriteOperationLog(text); }

int DeskTimetable::busValue(int line, int address) const { return m_core.link().image().get(line, address); }

const diagram::Layout *DeskTimetable::layout() const { return &m_core.layout(); }

// ---- sound: through the desk's sound output; the files of the data folder's "Sound" folder
bool DeskTimetable::soundAvailable() const { return m_core.sound().available(); }

// Translates the desk's result into the host's own enum. Played leaves the switch by break, so the
// final return is the success case.
automation::TimetableHost::SoundResult DeskTimetable::playSound(const std::string &path, bool repeat)
{
    switch (playSoundFile(m_core.sound(), m_core.dataFolder(), path, repeat)) {
    case SoundFileResult::Missing:
        return SoundResult::Missing;
    case SoundFileResult::NotLoaded:
        return SoundResult::NotLoaded;
    case SoundFileResult::Played:
        break;
    }
    return SoundResult::Played;
}

void DeskTimetable::stopSound() { m_core.sound().stop(); }

bool DeskTimetable::soundPlaying() const { return m_core.sound().playing(); }

void DeskTimetable::setSoundVolume(int left, int right) { m_core.sound().setVolume(volumeOfChannels(left, right)); }

void DeskTimetable::beep(int hz, int ms) { m_core.sound().tone(hz, ms); }

const automation::LocoList *DeskTimetable::locoList() const { return &m_core.locos(); }

std::string DeskTimetable::helpText(int number) const { return m_core.texts().htxText(number); }

int DeskTimetable::secondsTimerCorrection() const { return m_core.generalPrefs().sTimer; }

int DeskTimetable::shortTimerCorrection() const { return m_core.generalPrefs().mTimer; }

std::string DeskTimetable::timeOfDay() const { return m_core.log().timeText(); }

// Local time as day.month.year hour:minute:second, padded with zeros. tm_mon counts from 0 and
// tm_year from 1900, so tm_mon 2 and tm_year 99 give "03" and "1999". localtime_r fills the local
// tm, so no buffer is shared with other threads.
std::string DeskTimetable::dateTime() const
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    using common::zeroPadded;
    return zeroPadded(tm.tm_mday, 2) + "." + zeroPadded(tm.tm_mon + 1, 2) + "." + zeroPadded(tm.tm_year + 1900, 4) + " " +
           zeroPadded(tm.tm_hour, 2) + ":" + zeroPadded(tm.tm_min, 2) + ":" + zeroPadded(tm.tm_sec, 2);
}

// Ends in a slash, so a file name can be appended directly.
std::string DeskTimetable::logFolder() const { return m_core.dataFolder() + "/"; }

bool DeskTimetable::traceOn() const { return m_core.log().traceOpen(); }

void DeskTimetable::appendTrace(const std::string &line) { m_core.log().writeTraceRaw(line); }

// One display number can stand at several places of the layout; the text is drawn at each, in that
// place's own colours. Without a drawer nothing is drawn.
void DeskTimetable::drawDisplayText(int display, const std::string &text)
{
    if (DeferredDrawer *d = m_core.drawer())
        for (const diagram::DisplayPart &p : diagram::displayPlaces(m_core.layout(), display))
            d->drawFittedText(p.x, p.y, text, p.textColour, p.boxColour);
}

// On Linux a thread id given with PRIO_PROCESS changes that thread alone, so this must be called
// on the thread whose priority is meant.
void DeskTimetable::setHighPriority(bool high)
{
    // The worker thread's own nice value; a refusal (no right to raise it) is no error.
    (void)setpriority(PRIO_PROCESS, id_t(gettid()), high ? -5 : 0);
}

// The server sends this to active, permitted, logged-in clients, and does nothing while it is not
// running.
void DeskTimetable::sendNetStateMessage(int mode, int running)
{
    m_core.netServer().SendNetStateMessage('A', mode, running, 0, 0);
}

// Logs the number of dropped writes, and stays silent when none were waiting.
void DeskTimetable::dropTimetableWrites()
{
    const size_t dropped = m_core.link().dropTimetableWrites();
    if (dropped > 0)
        m_core.log().WriteOperationLog(common::fillPlaceholders(uiText(1163), {std::to_string(dropped)}));
}

void DeskTimetable::monitorRows(const std::vector<MonitorRow> &rows)
{
    if (m_gui)
        m_gui->monitorRows(rows);
}

void DeskTimetable::timetableButton(bool pressed)
{
    if (m_gui)
        m_gui->timetableButton(pressed);
}

void DeskTimetable::flagShown(int flag, bool set)
{
    if (m_gui)
        m_gui->flagShown(flag, set);
}

void DeskTimetable::clockStatus(const std::string &statusText, const std::string &windowTitle)
{
    if (m_gui)
        m_gui->clockStatus(statusText, windowTitle);
}

void DeskTimetable::timetableField(const FieldView &view)
{
    if (m_gui)
        m_gui->timetableField(view);
}

// Runs once the new sequences exist. Each waiting line is exchanged for 0 as it is applied, so a
// later load does not set it again: 40 waiting for sequence 3 becomes setProgramCounter(3, 40)
// once. The window is told last, after the counters and the loco assignments are up to date.
void DeskTimetable::timetableReloaded()
{
    // The lines restored before this timetable was loaded: its sequences stand there.
    for (int s = 1; s <= automation::kSequenceCount; ++s)
        if (const int line = std::exchange(m_waitingLines[size_t(s)], 0); line > 0)
            m_runner.setProgramCounter(s, line);
    m_core.deskLocos().timetableLocos().timetableLoaded();
    if (m_gui)
        m_gui->timetableLoaded(m_runner.path(), m_runner.recent());
}

void DeskTimetable::timetableNotOpened(const std::string &text)
{
    m_core.log().WriteOperationLog(text);
    if (m_gui)
        m_gui->timetableNotOpened(text);
}

// Before a timetable is loaded the waiting line is returned, so saving at that point keeps what
// was restored instead of writing zeros. Sequences count from 1; a number out of range gives 0.
int DeskTimetable::savedSequenceLine(int sequence) const
{
    if (sequence < 1 || sequence > automation::kSequenceCount)
        return 0;
    if (!m_runner.loaded())
        return m_waitingLines[size_t(sequence)];
    return m_runner.model().sequences[size_t(sequence)].programCounter;
}

// Counterpart of savedSequenceLine(): a loaded timetable takes the line at once, otherwise it
// waits for the load. A second restore before the load overwrites the first, and a sequence out of
// range is ignored.
void DeskTimetable::restoreSequenceLine(int sequence, int line)
{
    if (sequence < 1 || sequence > automation::kSequenceCount)
        return;
    if (m_runner.loaded())
        m_runner.setProgramCounter(sequence, line);
    else
        m_waitingLines[size_t(sequence)] = line;
}

std::string DeskTimetable::restoredLinesWaitingText() const
{
    std::string lines;
    for (int s = 1; s <= automation::kSequenceCount; ++s)
        if (m_waitingLines[size_t(s)] > 0)
            lines += (lines.empty() ? "" : ", ") + std::to_string(s) + ": " + std::to_string(m_waitingLines[size_t(s)]);
    return lines.empty() || m_runner.loaded() ? std::string() : uiText(756) + " " + lines;
}

// The registry and the loco commands below are one and the same object, seen through two
// interfaces.
automation::SequenceLocoRegistry &DeskTimetable::locoRegistry() { return m_core.deskLocos().timetableLocos(); }

automation::TimetableLocoCommands &DeskTimetable::locoCommands() { return m_core.deskLocos().timetableLocos(); }

automation::TimetableObjectCommands &DeskTimetable::objectCommands() { return m_core.deskObjects().commands(); }

void DeskTimetable::counterShown(int counter, int value)
{
    if (m_gui)
        m_gui->counterShown(counter, value);
}

void DeskTimetable::displayEntryWanted()
{
    if (m_gui)
        m_gui->displayEntryWanted();
}

// Entries without a name are left out, so a position in the list passed on need not match the
// position in the loco list.
void DeskTimetable::locoNameWanted(int sequence)
{
    std::vector<std::string> names;
    for (const std::string &name : m_core.locos().names())
        if (!name.empty())
            names.push_back(name);
    if (m_gui)
        m_gui->locoNameWanted(sequence, names);
}

} // namespace opsdesk
