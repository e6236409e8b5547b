/*
 * Builds route trace lines and sends them to a list sink and, while file output is on, to a trace
 * file. Line feeds divide a list line into columns; the file text drops them, so one trace line
 * stays one line on disk. The add methods pass text to the sink first and then to writeFileLine,
 * which shares m_file and its mutex with openFile, closeFile and the destructor. They don't
 * consult the filter or the hold state; visible() answers that separately.
 */
#include "buslink/RouteTrace.h"

#include "diagram/LayoutFiles.h"

#include "common/Cp1252.h"
#include "common/ReadProblem.h"
#include "common/Val.h"

#include <filesystem>

namespace buslink
{

namespace
{

std::string withoutLineFeeds(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\n')
            out += c;
    return out;
}

// Byte offset of character number count (or the end).
size_t characterOffset(const std::string &text, size_t from, size_t count)
{
    // Counts UTF-8 characters, not bytes, so a cut never splits an umlaut.
    size_t at = from;
    for (size_t n = 0; n < count && at < text.size(); ++n)
        at += common::utf8SequenceLength(static_cast<unsigned char>(text[at]));
    // A sequence cut short at the end of the text can push the offset past it, hence the clamp.
    return at < text.size() ? at : text.size();
}

} // namespace

TraceText traceWord(const TraceWord &word, const std::function<std::string(int)> &uiText)
{
    return { uiText(word.number), word.german };
}

// The first 8 characters of the head are set off by four blanks: "12:34:56Text" becomes "12:34:56
// Text". maxRest limits only the head's characters after those 8, and a negative value keeps them
// all; rest is always appended whole.
std::string routeTraceFileText(const std::string &head, const std::string &rest, int maxRest)
{
    const std::string x = withoutLineFeeds(head);
    const size_t timeEnd = characterOffset(x, 0, 8);
    const size_t restEnd = maxRest < 0 ? x.size() : characterOffset(x, timeEnd, size_t(maxRest));
    return x.substr(0, timeEnd) + "    " + x.substr(timeEnd, restEnd - timeEnd) + withoutLineFeeds(rest);
}

std::array<std::string, 6> routeTraceColumns(const std::string &line)
{
    std::array<std::string, 6> columns {};
    size_t column = 0;
    for (char c : line) {
        // The sixth column takes everything left, including further line feeds. "a\nb" gives "a",
        // "b" and four empty strings.
        if (c == '\n' && column < columns.size() - 1)
            ++column;
        else
            columns[column] += c;
    }
    return columns;
}

std::vector<std::string> routeChooserItems(const diagram::Layout &layout)
{
    std::vector<std::string> items;
    for (auto &entry : diagram::routeSelectionEntries(layout))
        items.push_back(entry.second);
    return items;
}

int chooserRoute(const std::string &text)
{
    return int(common::Val(std::string_view(text).substr(0, 3)));
}

ConditionRowPlace conditionRowPlace(int row)
{
    static constexpr int kX[4] = { 20, 140, 260, 400 };
    if (row < 0 || row >= kConditionRows)
        return {};
    // Row 5 has key 5, so it lands at x 140 and y 50 + 30 = 80. Rows from 16 on repeat the same
    // grid starting at y 200.
    const int key = row % 16; // 0-based key
    const int firstY = row < 16 ? 50 : 200;
    return { kX[key % 4], firstY + 30 * (key / 4) };
}

RouteTrace::~RouteTrace()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (m_file)
        std::fclose(m_file);
}

// The operation log's lines of the trace file: opened (%1 the file's name), closed.
constexpr int kTraceFileOpenedText = 1198;
constexpr int kTraceFileClosedText = 1199;

std::string RouteTrace::openFile(const std::string &path, const std::function<std::string(int)> &uiText)
{
    {
        std::lock_guard<std::mutex> lock(m_fileMutex);
        // A file that is already open stays in use. Binary append keeps earlier content and writes
        // the line ends unchanged.
        if (!m_file)
            m_file = std::fopen(path.c_str(), "ab");
        m_fileOn.store(true);
    }
    return common::fillPlaceholders(uiText(kTraceFileOpenedText), {std::filesystem::path(path).filename().string()});
}

std::string RouteTrace::closeFile(const std::function<std::string(int)> &uiText)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    // The exchange yields the previous state, so closing twice reports the closing only once.
    const bool wasOn = m_fileOn.exchange(false);
    // Lines are written whole under the lock, so no line is cut by the closing.
    if (m_file)
        std::fclose(m_file);
    // Cleared so that the destructor doesn't close the handle again and openFile can open a new
    // one.
    m_file = nullptr;
    return wasOn ? uiText(kTraceFileClosedText) : std::string {};
}

bool RouteTrace::filterMatches(int route) const
{
    // Loaded once, so all comparisons see the same value: negative matches no route, 0 matches
    // every route.
    const int filter = m_filter.load();
    if (filter < 0)
        return false;
    return filter == 0 || filter == route;
}

bool RouteTrace::visible(int route) const
{
    return m_windowOpen.load() && filterMatches(route) && !m_hold.load();
}

void RouteTrace::addLine(const TraceText &line, const std::string &suffix)
{
    addSplitLine(line.shown, line.shown, suffix);
}

void RouteTrace::addSplitLine(
    const std::string &listLine, const std::string &fileHead, const std::string &fileRest, int maxRest)
{
    if (m_sink)
        m_sink->insertTraceLine(listLine);
    if (m_fileOn.load())
        writeFileLine(routeTraceFileText(fileHead, fileRest, maxRest));
}

void RouteTrace::addGap()
{
    if (m_sink)
        m_sink->insertTraceGap();
    if (m_fileOn.load())
        writeFileLine({});
}

void RouteTrace::colourTop(uint32_t colour)
{
    if (m_sink)
        m_sink->colourTraceTop(colour);
}

void RouteTrace::writeFileLine(const std::string &text)
{
    const std::string bytes = common::utf8ToCp1252(text) + "\r\n";
    std::lock_guard<std::mutex> lock(m_fileMutex);
    // Tested again under the lock, because closeFile may have run since the caller's unlocked
    // check.
    if (!m_file || !m_fileOn.load())
        return;
    // One write per line, flushed, so a reader or a crash never sees half a line.
    std::fwrite(bytes.data(), 1, bytes.size(), m_file);
    std::fflush(m_file);
}

} // namespace buslink
