#pragma once

#include "diagram/Layout.h"

class QPainter;

namespace trackdraw {

// One free graphic as the editor draws it: its figure in its colour and line width, and a
// bracket figure's two red anchor pixels.
void drawFreeGraphicInEditor(QPainter &p, const diagram::FreeGraphic &g);

// The grid dots of the sheet: a black pixel at every (5 + 10 i, 5 + 10 j) inside the size.
void DrawGridDots(QPainter &p, int width, int height);

// The editor's mark on a sheet element: five red rings of radius 10 to 14 around (x, y).
void DrawMarkRings(QPainter &p, int x, int y);

} // namespace trackdraw
