#pragma once

#include "diagram/Layout.h"

#include <array>
#include <string>

namespace buslink {
class AddressIndex;
}

// Level crossings 1..32 on the sheet: their barrier bars, the keys that shape a bar, the
// bar index, the crossing dialog's OK, deleting a crossing or one bar, and the crossing's
// barrier button (push button 533 + crossing).
namespace trackdraw {

inline constexpr int kTextCrossingTitle = 620;
inline constexpr int kTextNoFreeCrossing = 625;     // with 626 around the highest number
inline constexpr int kTextCrossingSectionMissing = 1087;
inline constexpr int kTextBarrierButtonExists = 1088;

// The keys that shape a bar while it is placed.
enum class BarKey { Left, Right, Up, Down, Turn, Thicker, Thinner };

// The bar a new crossing starts with, at (580, 50).
diagram::CrossingPart newBarrierBar();

// Changes the working bar by one key within the limits (arm length 10..255 in steps of 5,
// distance 4..201, thickness 1..11); false when the key changed nothing.
bool shapeBar(diagram::CrossingPart &bar, BarKey key);

// The lowest crossing without bars; 0 when all 32 have some.
int freeLevelCrossing(const diagram::Layout &layout);
bool crossingExists(const diagram::Layout &layout, int n);

// Sorts the bars by crossing and, within one crossing, by x; sets every crossing's first
// bar and bar count from the list (a crossing without bars gets none).
void RebuildBarrierIndex(diagram::Layout &layout);

// The list position of crossing n's first bar; -1 when it has none.
int firstBarOf(const diagram::Layout &layout, int n);

// Puts bar `bar` at (x, y) with the working shape. With the barrier button: the button's
// box standing at the bar's recorded button place moves by the same travel, snapped down to
// 5 px, and the bar records the new place.
void placeBar(diagram::Layout &layout, int bar, const diagram::CrossingPart &working, int x, int y,
              bool withButton);

// The crossing dialog's fields as typed.
struct LevelCrossingValues {
    std::string number;
    std::array<std::string, 6> sections;
    bool withButton = false;
};

struct LevelCrossingOutcome {
    int result = 0;          // the crossing stored; 0 when refused (the dialog stays)
    int message = 0;         // language line of the refusal
    int field = -1;          // the section field refused (0..5); -1 for the number
    int badSection = 0;
};

// OK of the dialog for crossing `opened` (0: a new one, whose bar is list position
// `newBar`). The number must be 1..32 and every section 0 or an existing track section. A
// new crossing without barrier button takes the bar at once; with one, placing its button
// does (attachBar).
LevelCrossingOutcome applyLevelCrossingDialog(diagram::Layout &layout, int opened, int newBar,
                                              const LevelCrossingValues &values);
// Makes `bar` crossing n's first and only bar when n has none yet.
void attachBar(diagram::Layout &layout, int n, int bar);

// Removes crossing n whole (its bars, its barrier button with its bus bits, its sections),
// or only the bar at list position `bar` with the barrier-button box recorded on it.
void deleteLevelCrossing(diagram::Layout &layout, buslink::AddressIndex &index, int n);
void deleteBarrierBar(diagram::Layout &layout, buslink::AddressIndex &index, int bar);

// The barrier button of crossing n: a box at (x, y) with the current colours, recorded on
// the crossing's first bar. -1 (nothing added) when n has no bars or already a button; else
// the box's list position.
int placeBarrierButton(diagram::Layout &layout, int n, int x, int y, int32_t offColour, int32_t onColour);
// Moves the button's first box; the crossing's first bar records the new place.
void moveBarrierButton(diagram::Layout &layout, int n, int x, int y);
// Removes the button with its bus bits and clears its record and the bar's button place.
void deleteBarrierButton(diagram::Layout &layout, buslink::AddressIndex &index, int n);

} // namespace trackdraw
