#pragma once

#include "common/WindowGeometry.h"

#include <optional>

class QWidget;

namespace common::ui
{

// The available area of the primary screen (without panels and docks).
ScreenRect primaryScreenRect();

// Moves a window so that it stands in the middle of the primary screen's available area.
void centreOnScreen(QWidget *window);

// The screen y just below the main window's caption, menu bar and top tool bars; -1 when the
// owner (the main window or one of its widgets) is not a shown main window.
int mainWindowBarsBottom(const QWidget *owner);

// A tool window placed over its main window's caption, menu bar or top tool bars (a new data
// folder places them at 0, 0, where the main window stands too) moves down below them, so the
// menus and the tool buttons stay within reach. A hidden owner places nothing.
void keepClearOfMenuBar(QWidget *tool, const QWidget *owner);

// Puts a window at the geometry remembered for its number: outer frame at x, y and
// client size width x height. A place off the screen is replaced by the fall-back place
// first; one larger than the screen counts as never stored. A place never stored (all 0)
// takes the default-positions file's place, checked the same way. Returns
// false, and leaves the window alone, when the number has no entry or neither place is
// known (the window keeps its own default size and place).
bool restoreWindowGeometry(
    QWidget *window, const WindowGeometryTable &table, int windowNumber, const ScreenRect &screen);
bool restoreWindowGeometry(QWidget *window, const WindowGeometryTable &table, int windowNumber);

// Stores a window's frame position and client size into its entry; called before the
// window closes. Returns false, and stores nothing, when the number has no entry.
bool StoreWindowGeometry(QWidget *window, WindowGeometryTable &table, int windowNumber);

// The frame sizes around a window's client area (right and bottom equal to left, as the
// system measures them), or nothing when there is no window.
struct FrameRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
std::optional<FrameRect> GetWindowFrameRect(const QWidget *window);
// Stores the window's frame sizes into its entry. False when either is missing.
bool RememberWindowRect(const QWidget *window, WindowGeometryTable &table, int windowNumber);

// The mouse position relative to a widget's client area.
int32_t GetCursorXInGadget(const QWidget *gadget);
int32_t GetCursorYInGadget(const QWidget *gadget);

} // namespace common::ui
