#pragma once

#include "automation/Timetable.h"
#include "platform/Clock.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace opsdesk {

// Where the log lines are shown: the status bar and the log window (the GUI side).
class LogDisplay {
public:
    virtual ~LogDisplay() = default;
    // line is "hh:ii:ss - text"; toWindow is false for an empty text (status bar only).
    virtual void showLogLine(const std::string &line, bool toWindow) = 0;
};

// One bus line's section of the trace header.
struct TracePortSection {
    int busLine = 0;
    int comPort = 0;
    int interfaceKind = 0;     // 1..5
    std::string setupText;     // the port string the port was opened with
    int portState = 0;         // 0..4
    std::array<int, 112> image{};
};

struct TraceHeader {
    std::string versionText;   // "4.06B3"
    std::string diagramPath;
    std::string timetablePath;
    std::vector<TracePortSection> sections;
};

// The operation log and the trace file "QX_TRACE.TXT".
//
// Every operation writes one line "hh:ii:ss - text" to the status bar and the log window
// and, while the trace is open, "tttttttt - hh:ii:ss - text" to the trace file. Lines from
// the worker and the GUI thread stay whole (one lock around the file).
// The local time of day now.
std::tm systemLocalTime();

// The desk's language texts of a reader's problems (for the operation log) start here.
inline constexpr int kReadProblemTextBase = automation::kDeskReadProblemTextBase;

class OperationLog {
public:
    using TextLookup = std::function<std::string(int)>;
    using LocalTime = std::function<std::tm()>;

    OperationLog(platform::Clock &clock, TextLookup uiText, LocalTime localTime = {});
    ~OperationLog();

    void setDisplay(LogDisplay *display) { m_display = display; }

    void WriteOperationLog(const std::string &text);
    // A trace-only line of another part: "tttttttt - hh:ii:ss" + text, only while the trace is open.
    void writeTraceLine(const std::string &text);
    // A bus traffic line, e.g. " -  Vom Bus.   Com: 1, Bus: 0, Adr: 012, Daten: 00001000".
    void writeBusTraffic(const std::string &textAfterTime) { writeTraceLine(textAfterTime); }

    // Opens the trace file in the folder; false (flag stays clear) when it cannot be created.
    bool openTrace(const std::string &folder, const TraceHeader &header);
    void closeTrace(const std::string &folder);
    bool traceOpen() const;

    // "hh:ii:ss" of the local time now.
    std::string timeText() const;

    // A whole line as it stands (its own tick and time in front), only while the trace is open.
    void writeTraceRaw(const std::string &line);

private:

    platform::Clock &m_clock;
    TextLookup m_uiText;
    LocalTime m_localTime;
    LogDisplay *m_display = nullptr;
    mutable std::mutex m_fileMutex;
    std::FILE *m_trace = nullptr;
};

// The tick right-aligned to 8 digits with "0".
std::string tickText(int64_t tick);
// A value as 8 binary digits, most significant first.
std::string binary8(int value);

} // namespace opsdesk
