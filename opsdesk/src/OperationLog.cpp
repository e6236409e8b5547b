/*
 * Stamps messages with the time, shows them on the display and, while a trace is open, adds them
 * to a trace file with a tick count in front. openTrace writes a header with the state of the
 * sections before it hands the file to m_trace; closeTrace logs a last line and then closes it.
 * m_fileMutex guards that pointer and must not be held while logging, because writeTraceRaw takes
 * it for each line.
 */
#include "opsdesk/OperationLog.h"

#include "common/Bits.h"
#include "common/Cp1252.h"
#include "common/SaveFailure.h"
#include "common/Val.h"

#include <cerrno>

namespace opsdesk {

std::tm systemLocalTime()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the local struct instead of the buffer that localtime shares, so threads
    // can call this at the same time.
    localtime_r(&t, &tm);
    return tm;
}

namespace {

std::string two(int v)
{
    return common::zeroPadded(v, 2);
}
} // namespace

std::string tickText(int64_t tick)
{
    return common::zeroPadded(tick, 8);
}

std::string binary8(int value)
{
    return common::bitDigits(unsigned(value), 8);
}

OperationLog::OperationLog(platform::Clock &clock, TextLookup uiText, LocalTime localTime)
    : m_clock(clock), m_uiText(std::move(uiText)), m_localTime(localTime ? std::move(localTime) : systemLocalTime)
{
}

OperationLog::~OperationLog()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (m_trace)
        std::fclose(m_trace);
}

std::string OperationLog::timeText() const
{
    std::tm tm = m_localTime();
    return two(tm.tm_hour) + ":" + two(tm.tm_min) + ":" + two(tm.tm_sec);
}

void OperationLog::WriteOperationLog(const std::string &text)
{
    const std::string line = timeText() + " - " + text;
    if (m_display)
        m_display->showLogLine(line, !text.empty());
    // The trace gets the display line with the ticks in front, as in 00004200 - 09:05:03 - text.
    writeTraceRaw(tickText(m_clock.nowMs()) + " - " + line);
}

void OperationLog::writeTraceLine(const std::string &text)
{
    // This line goes to the trace alone. Nothing is put between time and text, so the text must
    // bring its own separator.
    writeTraceRaw(tickText(m_clock.nowMs()) + " - " + timeText() + text);
}

void OperationLog::writeTraceRaw(const std::string &line)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (!m_trace)
        return;
    std::string bytes = common::utf8ToCp1252(line) + "\r\n";
    std::fwrite(bytes.data(), 1, bytes.size(), m_trace);
    std::fflush(m_trace);
}

bool OperationLog::traceOpen() const
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    return m_trace != nullptr;
}

namespace {

// The folder followed by one separator, for a file name to follow.
std::string folderWithSeparator(const std::string &folder)
{
    // An empty folder stays empty; a slash added to it would point at the root instead of the
    // current folder.
    const bool separated = folder.empty() || folder.back() == '/' || folder.back() == '\\';
    return folder + (separated ? "" : "/");
}
} // namespace

bool OperationLog::openTrace(const std::string &folder, const TraceHeader &header)
{
    const std::string path = folderWithSeparator(folder) + "QX_TRACE.TXT";
    // A file that cannot be created or written is told with the reason; the flag stays clear.
    const auto fail = [&](std::FILE *file, int error) {
        // A failed open passes null; a failed write passes the file, which must be closed here
        // because m_trace never took it over.
        if (file)
            std::fclose(file);
        common::WriteResult r;
        r.failure = common::WriteFailure::Write;
        r.path = path;
        r.errorNumber = error;
        WriteOperationLog(
            common::saveFailureText(r, [this](int offset) { return m_uiText(common::kSaveTextBaseDesk + offset); }));
        return false;
    };
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return fail(nullptr, errno);
    std::vector<std::string> lines;
    std::tm tm = m_localTime();
    lines.push_back(m_uiText(582) + two(tm.tm_mday) + "." + two(tm.tm_mon + 1) + "." +
                    common::zeroPadded(tm.tm_year + 1900, 4) + " " + two(tm.tm_hour) + ":" + two(tm.tm_min) + ":" +
                    two(tm.tm_sec));
    lines.push_back(m_uiText(583) + header.versionText);
    lines.push_back(m_uiText(584) + header.diagramPath);
    lines.push_back(m_uiText(585) + header.timetablePath);
    lines.emplace_back();
    for (const auto &sec : header.sections) {
        std::string kind;
        switch (sec.interfaceKind) {
        case 1: kind = m_uiText(586); break;
        case 2: kind = m_uiText(587); break;
        case 3: kind = m_uiText(588); break;
        case 4: kind = m_uiText(589); break;
        case 5: kind = "ORBA"; break;
        default: break;
        }
        std::string state;
        // States 1 to 4 take texts 600 to 603; any other leaves the field empty, like an unknown
        // interface kind above.
        if (sec.portState >= 1 && sec.portState <= 4)
            state = m_uiText(599 + sec.portState);
        lines.push_back(m_uiText(610) + std::to_string(sec.busLine) + m_uiText(611) + std::to_string(sec.comPort) +
                        m_uiText(612) + kind + m_uiText(613) + sec.setupText + m_uiText(614) + state);
        std::string row;
        for (int a = 0; a < 112; ++a) {
            row += common::zeroPadded(a, 3) + ": " + binary8(sec.image[size_t(a)]) + "     ";
            // Five entries a line make 22 full lines up to entry 109; the second test brings out
            // the rest, 110 and 111.
            if (a % 5 == 4 || a == 111) {
                lines.push_back(row);
                row.clear();
            }
        }
    }
    lines.emplace_back();
    lines.emplace_back();
    lines.push_back(std::to_string(m_clock.nowMs()) + m_uiText(616));
    lines.emplace_back();
    std::string bytes;
    for (const auto &l : lines)
        bytes += common::utf8ToCp1252(l) + "\r\n";
    // A short write need not set errno, so clearing it keeps an older error out of the message.
    // The flush is tested too, because fwrite may only have filled the buffer and a full disk
    // shows up later.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0)
        return fail(file, errno);
    // The opening is logged before the flag is set, so this line stays out of the file.
    WriteOperationLog(m_uiText(622) + folderWithSeparator(folder) + m_uiText(615));
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (m_trace)
        std::fclose(m_trace);
    m_trace = file;
    return true;
}

void OperationLog::closeTrace(const std::string &folder)
{
    if (!traceOpen())
        return;
    // Logged while the file is still open, so the closing line reaches it.
    WriteOperationLog(m_uiText(580) + folderWithSeparator(folder) + m_uiText(581));
    std::lock_guard<std::mutex> lock(m_fileMutex);
    // Another thread may have closed the trace since traceOpen released the lock, so the pointer
    // is tested again.
    if (m_trace)
        std::fclose(m_trace);
    m_trace = nullptr;
}

} // namespace opsdesk
