// The sequence monitor's rows, the timetable log and the timetable window's fields.
#include "automation/TimetableRunner.h"

#include "buslink/EvaluationHosts.h"
#include "common/TextLines.h"
#include "common/ReadProblem.h"
#include "common/Val.h"

#include <algorithm>

namespace automation {

namespace {

constexpr int kGuardCount = 3;
// Once monitorStep has written a guarded row, further visits to a line already counted kGuardCount
// times are dropped until these 2000 ms have passed.
constexpr int64_t kGuardHoldMs = 2000;
const char *const kLogName = "FP_PROTOKOLL.TXT";

// The mask says which parts of an action are shown: bit 2 the first parameter, bits 3 and 4 the
// second and third, bit 5 the then-line and bit 6 the else-line.
bool hasBit(const TimetableAction &a, int bit) { return (a.columnMask >> bit) & 1; }

// Digits only, 0..kLastLine.
bool isLineNumber(const std::string &text)
{
    // The length limit comes before std::stoi, so the number is at most 9999 and the conversion
    // can neither throw nor overflow. Leading zeros pass: "0012" counts as 12.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoi(text) <= kLastLine;
}

// The first parameter as the log writes it; the monitor shows "Tas" as written.
std::string firstParameter(const TimetableAction &a, bool monitor, const std::function<std::string(int)> &uiText)
{
    if (!hasBit(a, 2))
        return {};
    std::string value = a.p1Value;
    // Values from 1024 up go to speedText less 1024, so 1030 is worded as 6; smaller ones are
    // shown as stored.
    if (a.p1Label == "FS" && common::Val(a.p1Value) >= 1024)
        value = buslink::speedText(int(common::Val(a.p1Value) - 1024), uiText);
    else if (a.p1Label == "Zeit" || (monitor && a.p1Label == "Tas"))
        value = a.p1Written;
    std::string text = a.p1Label + ": " + value;
    if (!a.p1Name.empty())
        text += "/" + a.p1Name;
    return text;
}

} // namespace

// Sends the filled row with a blank one behind it; text is the number of a uiText entry, not a
// string.
void TimetableRunner::monitorEmptyRow(int s, int line, int text)
{
    TimetableHost::MonitorRow row;
    row.columns[0] = m_host.timeOfDay();
    row.columns[1] = std::to_string(s);
    row.columns[2] = std::to_string(line);
    row.columns[3] = m_host.uiText(text);
    m_host.monitorRows({row, TimetableHost::MonitorRow{}});
}

void TimetableRunner::chooseMonitoredSequence(int sequence)
{
    m_monitored = std::clamp(sequence, 1, kSequenceCount);
    // Forgetting the last line lets the next step through even when its line number equals the one
    // shown last.
    m_lastShownLine = 0;
    for (auto &entry : m_guard)
        entry.key = 0;
}

// Turns one executed step into a monitor row and, while the log file is open, a log line. A small
// table of recently seen lines counts repeats, so that a sequence looping over a few lines does
// not flood either of them.
void TimetableRunner::monitorStep(const TimetableAction &a, int s)
{
    std::vector<TimetableHost::MonitorRow> rows;
    if (m_monitored != m_lastMonitored) {
        m_lastMonitored = m_monitored;
        rows.resize(3);
        m_guardActive = false;
    }
    auto flush = [&] {
        if (!rows.empty())
            m_host.monitorRows(rows);
    };
    // A step waiting on its line comes here again and again and is shown once. The blank rows of a
    // sequence change still have to go out, hence the flush.
    if (a.line == m_lastShownLine)
        return flush();

    const int64_t now = m_timeSource.nowMs();
    const int key = (s - 1) * kLastLine + a.line;
    bool mayAdd = false;
    bool matched = false;
    for (GuardEntry &entry : m_guard) {
        if (entry.key == key) {
            matched = true;
            // A new line enters with count 1, and its second and third visits raise that to 3. The
            // fourth finds 3 and turns the guard on; later ones are dropped while the hold runs,
            // then give one guarded row per hold.
            if (entry.count == kGuardCount) {
                if (m_guardActive && m_holdUntil > now)
                    return flush();
                m_guardActive = true;
            } else {
                ++entry.count;
                m_guardActive = false;
            }
            break;
        }
        if (entry.count < kGuardCount) {
            mayAdd = true;
            m_guardActive = false;
        }
    }
    if (!matched && mayAdd) {
        // The ranges overlap with the target further back, so the copy must run from the end. The
        // last entry drops out and place 0 becomes free for the new line.
        std::copy_backward(m_guard.begin(), m_guard.end() - 1, m_guard.end());
        m_guard[0] = GuardEntry{key, 1};
    }

    const std::string time = m_host.timeOfDay();
    TimetableHost::MonitorRow row;
    auto &col = row.columns;
    col[0] = time;
    col[1] = std::to_string(s);
    col[2] = std::to_string(a.line);
    col[3] = a.groupName + " " + a.commandName;
    // Only the last eight digits of the millisecond clock are written: 1234567890 becomes
    // 34567890.
    std::string log = common::zeroPadded(now % 100000000, 8) + " - " + time + ", " + common::zeroPadded(s, 2) +
                      ", " + common::zeroPadded(a.line, 4) + ", " + a.groupName + " " + a.commandName + ", ";
    if (m_guardActive) {
        col[4] = m_host.uiText(444);
        log += m_host.uiText(444);
        // The hold starts anew with each guarded row, not with the visits dropped in between.
        m_holdUntil = now + kGuardHoldMs;
    } else {
        const auto uiText = [this](int n) { return m_host.uiText(n); };
        col[4] = firstParameter(a, true, uiText);
        col[5] = hasBit(a, 3) ? a.p2Label + ": " + a.p2Value : std::string();
        col[6] = hasBit(a, 4) ? a.p3Label + ": " + a.p3Value : std::string();
        col[7] = hasBit(a, 5) ? std::to_string(a.thenLine) : std::string();
        col[8] = hasBit(a, 6) ? std::to_string(a.elseLine) : std::string();
        col[9] = a.comment;
        log += firstParameter(a, false, uiText) + ",  " + col[5] + ",  " + col[6] + ",  " + col[7] + ",  " + col[8] + ",  " +
               a.comment;
    }
    rows.push_back(row);
    flush();
    m_lastShownLine = a.line;
    if (m_logFile)
        logLine(log);
}

void TimetableRunner::logLine(const std::string &line)
{
    // Needs an open m_logFile; callers test it first. The flush after each line keeps what was
    // logged even if the program ends abruptly.
    const std::string bytes = common::encodeTextLines({line});
    std::fwrite(bytes.data(), 1, bytes.size(), m_logFile);
    std::fflush(m_logFile);
}

void TimetableRunner::switchLog(bool on, const std::string &diagramPath, const std::string &versionText)
{
    const std::string folder = m_host.logFolder();
    if (on) {
        if (m_logFile)
            return;
        // Mode "wb" empties a log left from an earlier run. The name is appended without a
        // separator, so the folder text has to end with one.
        m_logFile = std::fopen((folder + kLogName).c_str(), "wb");
        if (!m_logFile)
            return;
        logLine(m_host.uiText(617) + m_host.dateTime());
        logLine(m_host.uiText(583) + versionText);
        logLine(m_host.uiText(584) + diagramPath);
        logLine(m_host.uiText(585) + m_path);
        logLine({});
        m_host.writeOperationLog(m_host.uiText(618) + folder + m_host.uiText(619));
        return;
    }
    if (!m_logFile)
        return;
    // The closing lines go through logLine and therefore must come before fclose. The pointer is
    // cleared afterwards because monitorStep and the next switch use it to tell whether a log is
    // open.
    logLine(" ");
    logLine(m_host.uiText(620));
    m_host.writeOperationLog(m_host.uiText(618) + folder + m_host.uiText(621));
    std::fclose(m_logFile);
    m_logFile = nullptr;
}

void TimetableRunner::timetableWindowField(int sequence, int line, int field, bool apply, const std::string &value)
{
    if (!timetableWindowOpen.load() || field < 0 || field > 4)
        return;
    TimetableHost::FieldView view;
    view.sequence = std::clamp(sequence, 1, kSequenceCount);
    if (m_model.empty())
        return;
    static const int kFieldTexts[] = {411, 233, 412, 413, 414};
    constexpr int kEmptyLineText = 1197;   // "Sequenz %1    %2: %3 ist LEER!" (%2 the word for line)
    TimetableAction *a = m_model.at(view.sequence, line);
    if (!a) {
        // An empty line is reported, never edited.
        view.status = common::fillPlaceholders(m_host.uiText(kEmptyLineText),
                                               {std::to_string(view.sequence), m_host.uiText(409), std::to_string(line)});
        m_host.timetableField(view);
        return;
    }
    // A then- or else-line is a line of the timetable: anything else is refused, and the
    // typed value stays in its field.
    const std::string typed = common::trim(value);
    if (apply && typed.empty())
        return;
    const bool refused = apply && (field == 3 || field == 4) && !isLineNumber(typed);
    // Parameters are stored as typed, while line numbers come from the trimmed text. isLineNumber
    // has limited those to four digits, so they fit int16_t.
    if (apply && !refused) {
        switch (field) {
        case 0: setFirstParameter(*a, value, m_host.layout()); break;
        case 1: a->p2Value = value; break;
        case 2: a->p3Value = value; break;
        case 3: a->thenLine = int16_t(std::stoi(typed)); break;
        case 4: a->elseLine = int16_t(std::stoi(typed)); break;
        }
        m_changed.store(true);
        view.valueOnly = true;
    }
    // Read back from the action after storing, so the window shows what the timetable now holds: a
    // typed "0012" returns as 12.
    switch (field) {
    case 0: view.label = a->p1Label; view.value = a->p1Value; break;
    case 1: view.label = a->p2Label; view.value = a->p2Value; break;
    case 2: view.label = a->p3Label; view.value = a->p3Value; break;
    case 3: view.label = m_host.uiText(kFieldTexts[3]); view.value = std::to_string(a->thenLine); break;
    case 4: view.label = m_host.uiText(kFieldTexts[4]); view.value = std::to_string(a->elseLine); break;
    }
    view.command = a->groupName + " " + a->commandName;
    view.status = m_host.uiText(431) + std::to_string(view.sequence) + "    " + m_host.uiText(409) + ": " +
                  std::to_string(line) + ",   " + m_host.uiText(429) + ": " + m_host.uiText(kFieldTexts[field]);
    if (refused)
        view.status = m_host.uiText(kTextBadLineNumber) + value;
    view.canApply = true;
    m_host.timetableField(view);
}

} // namespace automation
