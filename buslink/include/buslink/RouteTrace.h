#pragma once

#include "diagram/Layout.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <functional>
#include <string>
#include <vector>

// The route trace: the lines every route operation reports, shown newest first in the route
// trace window and copied into "FahrstrassenTrace.dat", and the route condition window's rows.
// The worker writes; the GUI sets the window switches (open, filter, hold, shown route) and
// implements the sink with queued signals.
namespace buslink
{

inline constexpr const char *kRouteTraceFileName = "FahrstrassenTrace.dat";
inline constexpr uint32_t kTraceRed = 0x0000FF; // colours with red in the low byte
inline constexpr uint32_t kConditionGreen = 0x40FF40;
inline constexpr uint32_t kConditionRed = 0x0000FF;
inline constexpr int kConditionRows = 32; // 0..15 activation keys 1..16, 16..31 deactivation

// The windows' side. Called from the worker thread: an implementation hands the change to the
// GUI thread and never blocks.
class RouteTraceSink
{
public:
    virtual ~RouteTraceSink() = default;
    // A new first entry of the trace list; columns are separated by "\n".
    virtual void insertTraceLine(const std::string &line) { }
    virtual void insertTraceGap() { }
    virtual void colourTraceTop(uint32_t colour) { }
    virtual void clearConditionRows() { }
    virtual void setConditionRow(int row, const std::string &text, uint32_t colour) { }
    virtual void setConditionStatus(const std::string &text) { }
};

// A route trace text in two forms that differ only in the fixed words (TraceWord): shown in the
// desk's language, filed in German. The windows and the trace files write the shown form, so
// that each line is in one language; plain text goes into both.
struct TraceText {
    std::string shown;
    std::string filed;

    TraceText() = default;
    TraceText(std::string both) : shown(both), filed(std::move(both)) { }
    TraceText(const char *both) : TraceText(std::string(both)) { }
    TraceText(std::string shownText, std::string filedText) : shown(std::move(shownText)), filed(std::move(filedText)) { }

    TraceText &operator+=(const TraceText &more)
    {
        shown += more.shown;
        filed += more.filed;
        return *this;
    }
    bool empty() const { return shown.empty() && filed.empty(); }
};
inline TraceText operator+(TraceText text, const TraceText &more) { return text += more; }

// A fixed word of the route trace lines: UI text number of the desk's language file, and german,
// that text's German entry byte for byte. Blanks around a word are the line's, not the word's.
struct TraceWord {
    int number;
    const char *german;
};
namespace trace_word
{
inline constexpr TraceWord Loco { 233, "Lok" };
inline constexpr TraceWord Turntable { 209, "Drehscheibe" };
inline constexpr TraceWord Occupied { 394, "belegt" };
inline constexpr TraceWord BarriersClosed { 1476, "zu" };
inline constexpr TraceWord BarriersOpen { 1477, "auf" };
inline constexpr TraceWord NotFound { 1478, "-nicht gefunden-" };
inline constexpr TraceWord RunAtStep { 1479, "fahren auf Fahrstufe" };
inline constexpr TraceWord TurnToPosition { 1480, "fahren auf Position" };
inline constexpr TraceWord Sound { 1481, "Sound" };
inline constexpr TraceWord Play { 1482, "abspielen" };
inline constexpr TraceWord Release { 1483, "freigeben" };
inline constexpr TraceWord Request { 1484, "anfordern" };
inline constexpr TraceWord OwnRouteNotPossible { 1485, "Eigene-Staße: nicht möglich" };
inline constexpr TraceWord OwnRouteRequestNotPossible { 1486, "Eigene-Staße: Anfordern nicht möglich" };
inline constexpr TraceWord LocoColon { 1487, "Lok:" };
} // namespace trace_word
inline constexpr TraceWord kTraceWords[] = { trace_word::Loco, trace_word::Turntable, trace_word::Occupied,
    trace_word::BarriersClosed, trace_word::BarriersOpen, trace_word::NotFound, trace_word::RunAtStep,
    trace_word::TurnToPosition, trace_word::Sound, trace_word::Play, trace_word::Release, trace_word::Request,
    trace_word::OwnRouteNotPossible, trace_word::OwnRouteRequestNotPossible, trace_word::LocoColon };

// A fixed word: uiText's text as shown, the German as its German form.
TraceText traceWord(const TraceWord &word, const std::function<std::string(int)> &uiText);

// The file line of a trace line: head without its line feeds, its first 8 characters (the
// time), four blanks and at most maxRest further characters (all of them when maxRest < 0),
// then rest without its line feeds. Characters, not bytes.
std::string routeTraceFileText(const std::string &head, const std::string &rest, int maxRest = 80);

// The six columns of a trace line as the list shows them (missing columns empty; anything
// after the sixth separator stays in the sixth).
std::array<std::string, 6> routeTraceColumns(const std::string &line);

// The route choosers' items: every route with activation elements, "RRR" or "RRR  name".
std::vector<std::string> routeChooserItems(const diagram::Layout &layout);
// The route number in the first three characters of a chooser text (0 when none).
int chooserRoute(const std::string &text);

// Where a condition row stands in the condition window (x, y in pixels).
struct ConditionRowPlace {
    int x = 0;
    int y = 0;
};
ConditionRowPlace conditionRowPlace(int row);

class RouteTrace
{
public:
    RouteTrace() = default;
    ~RouteTrace();
    RouteTrace(const RouteTrace &) = delete;
    RouteTrace &operator=(const RouteTrace &) = delete;

    void setSink(RouteTraceSink *sink) { m_sink = sink; }
    RouteTraceSink *sink() const { return m_sink; }

    // ---- GUI thread: the window switches.
    void setWindowOpen(bool open) { m_windowOpen.store(open); }
    bool windowOpen() const { return m_windowOpen.load(); }
    // The filter chooser: 0 shows all routes, a route number that route only, -1 none.
    void setFilter(int route) { m_filter.store(route); }
    void setHold(bool hold) { m_hold.store(hold); }
    // The condition window and the route its chooser shows (0 none).
    void setConditionWindow(bool open, int shownRoute)
    {
        m_conditionShown.store(shownRoute);
        m_conditionOpen.store(open);
    }
    bool conditionWindowOpen() const { return m_conditionOpen.load(); }
    int conditionShownRoute() const { return m_conditionShown.load(); }

    // The trace file, appended to (created when missing). Each returns the operation-log line
    // to post, in the language of uiText: "öffne Fahrstrassen-Trace: " + the name, or "schließe
    // Fahrstrassen-Trace" (empty when closing a file that was not on). A file that cannot be
    // opened leaves the switch on; lines then go nowhere.
    std::string openFile(const std::string &path, const std::function<std::string(int)> &uiText);
    std::string closeFile(const std::function<std::string(int)> &uiText);
    bool fileOn() const { return m_fileOn.load(); }

    // ---- worker thread.
    bool filterMatches(int route) const;
    // The window is open, its filter admits the route and the hold button is not pressed.
    bool visible(int route) const;
    // The line at the top of the list; the file gets routeTraceFileText (the same line, in the
    // desk's language, suffix).
    void addLine(const TraceText &line, const std::string &suffix = {});
    // The list gets listLine; the file gets routeTraceFileText (fileHead, fileRest, maxRest).
    void addSplitLine(const std::string &listLine, const std::string &fileHead, const std::string &fileRest,
        int maxRest = 80);
    void addGap();
    void colourTop(uint32_t colour);

private:
    void writeFileLine(const std::string &text);

    RouteTraceSink *m_sink = nullptr;
    std::atomic<bool> m_windowOpen { false };
    std::atomic<int> m_filter { 0 };
    std::atomic<bool> m_hold { false };
    std::atomic<bool> m_conditionOpen { false };
    std::atomic<int> m_conditionShown { 0 };
    std::atomic<bool> m_fileOn { false };
    std::mutex m_fileMutex;
    std::FILE *m_file = nullptr;
};

} // namespace buslink
