#pragma once

#include "diagram/HitGrid.h"
#include "diagram/Layout.h"

#include <functional>
#include <string>

// The circles of the diagram's LEDs as the editor keeps them: the index of every LED's
// run of circles, the circle a grid hit names, and the labels beside the circles.
namespace trackdraw {

inline constexpr int kLastLed = 511;
inline constexpr int kLedKind = 12;
// Where a new circle's label stands until it is placed: never drawn, never hit.
inline constexpr int kNoLedLabel = -100;

// Sorts the circles by LED number (the circles of one LED keep their order) and sets
// every LED's first circle and circle count. An empty list changes nothing.
void RebuildLedIndex(diagram::Layout &layout);

// Whether LED n (1..511) has at least one circle.
bool ledHasCircles(const diagram::Layout &layout, int n);

// The list position of circle `ordinal` (1 = first) of LED n; -1 when it has none such.
int ledCircleIndex(const diagram::Layout &layout, int n, int ordinal);

// The LED under sheet pixel (x, y) and the circle's ordinal; 0 when the cell holds none.
int ledAtCell(const diagram::HitGrid &grid, int x, int y, int &ordinal);

// A circle's label is drawn (and can be picked) only at a point with both coordinates 1 or more.
bool ledLabelShown(const diagram::LedPart &circle);

// The label text: the LED's name, or its number when it has none.
std::string ledLabelText(const diagram::Layout &layout, int n);

// The first circle whose shown label lies under sheet pixel (px, py), as the label pick
// finds it: label x within px - w + 4 .. px + 5, label y within py - 8 .. py - 2, w the
// label's width. -1 when none does.
int ledLabelAt(const diagram::Layout &layout, int px, int py, const std::function<int(const std::string &)> &width);

// Appends a circle of LED n at (x, y) with no label and the given colours, adds it to the
// index and returns its list position.
int addLedCircle(diagram::Layout &layout, int n, int x, int y, int32_t offColour, int32_t onColour);

// Removes the circle at list position `index` and rebuilds the index.
void removeLedCircle(diagram::Layout &layout, int index);

// Moves a circle's centre to (x, y); a shown label moves by the same offset, a label that
// is not shown stays as it is.
void moveLedCircle(diagram::LedPart &circle, int x, int y);

} // namespace trackdraw
