#pragma once

#include "diagram/ui/DiagramFonts.h"

#include <QColor>
#include <QPainter>
#include <QString>

#include <cstdint>

// The drawing primitives of the diagram on any painter: the desk's surface, an editor's
// sheet or a preview. Colours are COLORREF values (red in the low byte).
namespace diagram::ui {

inline QColor colourRef(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline int32_t toColourRef(QColor c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

void DrawLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour);
// A 1-pixel dotted line with transparent gaps.
void DrawDottedLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour);
void fillBox(QPainter &p, int x, int y, int w, int h, int32_t colour);
void fillCircle(QPainter &p, int x, int y, int radius, int32_t colour);
void setPixel(QPainter &p, int x, int y, int32_t colour);
// One pixel at every (first + i * step, first + j * step) inside width x height (grid dots).
void setPixelGrid(QPainter &p, int first, int step, int width, int height, int32_t colour);
// A filled convex polygon with its outline in the same colour.
void fillPolygon(QPainter &p, const QPoint *points, int count, int32_t colour);
// A picture with a transparent background (premultiplied ARGB) at (x, y).
void drawSprite(QPainter &p, int x, int y, const QImage &sprite);
// Text with its top-left corner at (x, y), transparent.
void textAt(QPainter &p, int x, int y, const QString &text, const QFont &font, int32_t colour);

// One turnout symbol (kinds 1..16, 20..23, 30..33); the leg not set in black.
void DrawTurnoutSymbol(QPainter &p, int kind, int x, int y, int32_t colour, int position, int wDicke);
// The same figure with every leg in the colour, whatever the position (the editors' figure).
void DrawTurnoutSymbolLines(QPainter &p, int kind, int x, int y, int32_t colour, int wDicke);

// One signal part at the drawing point.
void DrawSignalSymbol(QPainter &p, int type, int aspect, int x, int y, int kind, int address, int inverted);

// One push-button face centred on (x, y).
void DrawBevelBox(QPainter &p, int x, int y, int pressed, int32_t offColour, int32_t onColour, int address,
                  int resetTime, int button, int size, int32_t background);
void DrawLedCircle(QPainter &p, int x, int y, int on, int32_t offColour, int32_t onColour);
// The route editor's LED: the same circle, and when off an inverted cross over it.
void DrawRouteLed(QPainter &p, int x, int y, int on, int32_t offColour, int32_t onColour);
void DrawBarrier(QPainter &p, int x, int y, int length, int spacing, int orientation, int lineCount, int white);
void DrawFreeGraphic(QPainter &p, int x, int y, int width, int height, int lineWidth, int32_t colour, int kind);

enum LabelLayout { LabelDiagonal = 1, LabelNone = 2, LabelVertical = 3, LabelPlain = 4 };
// An object's label in the font and colour of its kind (1 block, 4 turnout, 7 signal,
// 9 push button, 12 LED, 15 text colour, 23 turntable).
void DrawObjectLabel(QPainter &p, int x, int y, const QString &text, int layout, int kind, bool highlight,
                     int32_t textColour = 0);

// A text fitted to the 65-pixel field of a text display, drawn opaque at (x + 1, y + 1).
QString fitDisplayText(const QString &text, const TextMetrics &metrics);
void DrawFittedText(QPainter &p, int x, int y, const QString &text, int32_t textColour, int32_t background,
                    const TextMetrics &metrics);
// A text display's box: filled, with its sunken bevel, and the text fitted into it.
void DrawTextDisplayBox(QPainter &p, int x, int y, int w, int h, int32_t boxColour, const QString &text,
                        int32_t textColour, const TextMetrics &metrics);

} // namespace diagram::ui
