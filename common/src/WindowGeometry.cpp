/*
 * Keeps window rectangles usable on the current screen, loads default places from a text file and
 * finds window numbers by handle. Rectangles are checked after reading and moved back from the
 * right and bottom edges before writing. All zeros is the marker left for a size that does not
 * fit. The default places come from one line per window, cut field by field through the shared
 * FieldCursor.
 */
#include "common/WindowGeometry.h"

#include "common/AtomicFile.h"
#include "common/Bits.h"
#include "common/TextLines.h"
#include "common/Val.h"

#include <algorithm>
#include <limits>

namespace common
{

namespace
{

constexpr size_t kMaxDefaultPositionsBytes = 1024u * 1024u;

void putAtFallback(WindowGeometry &g)
{
    g.x = kFallbackWindowX;
    g.y = kFallbackWindowY;
    g.width = kFallbackWindowWidth;
    g.height = kFallbackWindowHeight;
}

int32_t toInt32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::string baseName(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool checkWindowOnRead(WindowGeometry &g, const ScreenRect &screen)
{
    // 64-bit sums: the numbers come from a file and may be anything.
    const int64_t right = int64_t(screen.x) + screen.width;
    const int64_t bottom = int64_t(screen.y) + screen.height;
    bool changed = false;
    // The left edge may hang off the screen while one column stays visible, but the top may not.
    // At 1920 pixels, x = -100 with width 300 passes and x = -1 with width 1 does not. An all-zero
    // rectangle on a screen at 0,0 fails as well, so a caller that wants to keep it must skip this
    // check.
    if (g.x >= right || g.y >= bottom || int64_t(g.x) + g.width < int64_t(screen.x) + 1 || g.y < screen.y) {
        putAtFallback(g);
        changed = true;
    }
    // Called before the "or" so it runs even after a change: the fallback itself may be too large
    // for a small screen and is then zeroed.
    return unsetWhenLargerThanScreen(g, screen) || changed;
}

bool unsetWhenLargerThanScreen(WindowGeometry &g, const ScreenRect &screen)
{
    // A window larger than the screen (or of a negative size) is no place to open at: the
    // toolkit would allocate it whole.
    if (g.width < 0 || g.height < 0 || g.width > screen.width || g.height > screen.height) {
        g.x = g.y = g.width = g.height = 0;
        return true;
    }
    return false;
}

bool clampWindowOnWrite(WindowGeometry &g, const ScreenRect &screen)
{
    const int64_t right = int64_t(screen.x) + screen.width;
    const int64_t bottom = int64_t(screen.y) + screen.height;
    bool changed = false;
    // The size is left alone; x = 2500 on a 1920-pixel screen becomes 1910.
    if (g.x > right) {
        g.x = toInt32(right - 10);
        changed = true;
    }
    if (g.y > bottom) {
        g.y = toInt32(bottom - 10);
        changed = true;
    }
    return changed;
}

// Overwrites the four defaults even on an empty line. "10;20;300" gives 10, 20, 0, 0, because 300
// has no closing semicolon.
void parseDefaultPositionLine(const std::string &line, WindowGeometry &g)
{
    int32_t values[4] = { 0, 0, 0, 0 };
    int32_t start = 1;
    for (int32_t &v : values) {
        std::string field = NextSemicolonField(line, start);
        if (FieldCursor == 0)
            break; // no ";" followed: this field and the rest stay 0
        v = toInt32(Val(field));
        // The cursor is the 1-based position of the separator just found, so the next field starts
        // one further.
        start = FieldCursor + 1;
    }
    g.defaultX = values[0];
    g.defaultY = values[1];
    g.defaultWidth = values[2];
    g.defaultHeight = values[3];
}

DefaultPositionsResult LoadDefaultWindowPositions(WindowGeometryTable &table, const std::string &path, LogSink &log)
{
    DefaultPositionsResult result;
    ReadResult file = readFileBytes(path, kMaxDefaultPositionsBytes);
    if (!file.ok) {
        // A missing file is reported through the result alone; other read errors are logged too.
        // Either way the table stays as it was.
        if (!file.missing)
            log.log(file.error);
        result.missingFile = baseName(path);
        return result;
    }
    const std::vector<std::string> lines = decodeTextLines(file.bytes, TextEncoding::Detect);
    for (size_t n = 0; n < lines.size(); ++n) {
        // Line n + 1 belongs to window n. Limiting n before the cast keeps a very long file within
        // int.
        WindowGeometry *g = table.entry(int(std::min<size_t>(n, WindowGeometryTable::kCount)));
        if (!g) {
            log.log(path + ": lines from " + std::to_string(n + 1) + " on have no window and are ignored");
            break;
        }
        parseDefaultPositionLine(lines[n], *g);
    }
    result.found = true;
    return result;
}

void WindowHandles::set(int windowNumber, Handle handle)
{
    if (windowNumber >= 0 && windowNumber < kCount)
        m_handles[size_t(windowNumber)] = handle;
}

WindowHandles::Handle WindowHandles::handle(int windowNumber) const
{
    // An unknown number looks the same as a slot holding 0, which is why the search below refuses
    // handle 0 first.
    return windowNumber >= 0 && windowNumber < kCount ? m_handles[size_t(windowNumber)] : 0;
}

int WindowNumberOfHandle(const WindowHandles &handles, WindowHandles::Handle handle)
{
    // If a handle is stored under two numbers, the earlier one in this order wins, so 8 beats 6
    // and 7. Numbers not listed, such as 17, are not found.
    static constexpr int kSearchOrder[] = { 0, 1, 2, 3, 4, 5, 8, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 24 };
    if (handle == 0)
        return -1;
    for (int n : kSearchOrder)
        if (handles.handle(n) == handle)
            return n;
    return -1;
}

} // namespace common
