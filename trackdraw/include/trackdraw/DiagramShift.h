#pragma once

#include "diagram/Layout.h"

// Moving the whole diagram on the sheet, one grid step at a time.
namespace trackdraw {

// Moves every element of the diagram by (dx, dy) pixels: track segments, name labels and
// loco-marker points, the parts of turnouts, signals, push buttons and LEDs with their
// placed labels, barrier bars with their buttons, free graphics, texts, text displays and
// placed turntables. A step that would put any of these points off the sheet
// (0..width - 1, 0..height - 1) is refused whole: false, and nothing moves.
bool ShiftWholeDiagram(diagram::Layout &layout, int dx, int dy, int sheetWidth, int sheetHeight);

} // namespace trackdraw
