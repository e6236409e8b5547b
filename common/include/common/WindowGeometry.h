#pragma once

#include "common/Log.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace common
{

// Where one numbered window was and how large it was. x and y are the outer frame's
// top-left corner (a child window's relative to its parent's client area); width and
// height are the inner (client) size.
struct WindowGeometry {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t defaultX = 0;
    int32_t defaultY = 0;
    int32_t defaultWidth = 0;
    int32_t defaultHeight = 0;
    int32_t frameLeft = 0;
    int32_t frameRight = 0;
    int32_t frameTop = 0;
    int32_t frameBottom = 0;
};

// The screen area windows are kept on, in screen pixels.
struct ScreenRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The geometry a window gets when its stored place lies off the screen.
inline constexpr int32_t kFallbackWindowX = 20;
inline constexpr int32_t kFallbackWindowY = 50;
inline constexpr int32_t kFallbackWindowWidth = 1000;
inline constexpr int32_t kFallbackWindowHeight = 700;

// The remembered geometry of windows 0..50. A number outside the table has no entry:
// nothing is stored for it and nothing restored.
class WindowGeometryTable
{
public:
    static constexpr int kCount = 51;

    static bool contains(int windowNumber) { return windowNumber >= 0 && windowNumber < kCount; }
    // The entry of a window, or nullptr when the number is not in the table.
    WindowGeometry *entry(int windowNumber)
    {
        return contains(windowNumber) ? &m_entries[size_t(windowNumber)] : nullptr;
    }
    const WindowGeometry *entry(int windowNumber) const
    {
        return contains(windowNumber) ? &m_entries[size_t(windowNumber)] : nullptr;
    }

private:
    std::array<WindowGeometry, kCount> m_entries {};
};

// The check after a stored geometry is read: a window whose top-left corner is not on the
// screen (x at or right of the right edge, y at or below the bottom edge, x + width left of
// the left edge + 1, y above the top edge) is put at 20, 50 with size 1000 x 700. Then a
// size larger than the screen, or negative, makes the whole place unset (all four 0, as
// never stored). Returns true when it changed.
bool checkWindowOnRead(WindowGeometry &g, const ScreenRect &screen);
// The size part of that check alone (for child windows, placed inside their parent): a size
// larger than the screen, or negative, makes the place unset. True when it did.
bool unsetWhenLargerThanScreen(WindowGeometry &g, const ScreenRect &screen);
// A window whose place was never stored (all four numbers 0): its first opening keeps the
// window's own default size and place, so the reader and the restore leave it alone.
inline bool neverStored(const WindowGeometry &g)
{
    return g.x == 0 && g.y == 0 && g.width == 0 && g.height == 0;
}
// The clamp before a geometry is written: x beyond the right edge becomes right edge - 10,
// y beyond the bottom edge bottom edge - 10. Returns true when it changed.
bool clampWindowOnWrite(WindowGeometry &g, const ScreenRect &screen);

// The default-positions file: one line per window, from window 0, each line
// "x;y;width;height;". Despite its extension it is not a preference file.
inline constexpr std::string_view kDefaultPositionsFileName = "KALVORA_Default_V3.pref";

struct DefaultPositionsResult {
    bool found = false;
    // When the file is missing or unreadable: its name without the folder, which the program
    // names to the operator in its own language. The defaults then stay as they were.
    std::string missingFile;
};

// Reads the default positions into the default fields of the table. Lines beyond the
// table's last window are ignored (with one log line).
DefaultPositionsResult LoadDefaultWindowPositions(
    WindowGeometryTable &table, const std::string &path, LogSink &log = NullLog::instance());
// One line of the file: the four numbers, each ended by ";". A field without its ";"
// reads 0, and so do the fields after it.
void parseDefaultPositionLine(const std::string &line, WindowGeometry &g);

// The system handles of open windows 0..65 (0 while a window is closed), so that a window
// can be found by its handle.
class WindowHandles
{
public:
    static constexpr int kCount = 66;
    using Handle = uintptr_t;

    void set(int windowNumber, Handle handle);
    void clear(int windowNumber) { set(windowNumber, 0); }
    Handle handle(int windowNumber) const;
    bool isOpen(int windowNumber) const { return handle(windowNumber) != 0; }

private:
    std::array<Handle, kCount> m_handles {};
};

// The window number of a handle among the windows whose geometry is remembered by handle
// (0..16 and 24), or -1 when the handle is none of them.
int WindowNumberOfHandle(const WindowHandles &handles, WindowHandles::Handle handle);

} // namespace common
