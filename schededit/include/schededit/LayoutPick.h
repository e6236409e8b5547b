#pragma once

#include "diagram/HitGrid.h"
#include "schededit/CommandCatalogue.h"
#include "schededit/EditorTexts.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace schededit {

// What a click in the layout view picked.
enum class PickKind : int {
    Nothing = 0,
    Block = 1,
    Turnout = 4,
    Signal = 7,
    PushButton = 9,
    Led = 12,
    Turntable = 23,
    LevelCrossing = 35,
};

struct PickHit {
    PickKind kind = PickKind::Nothing;
    int number = 0; // the object's number as the command takes it (a turntable for its buttons)
};

// The object under image pixel (x, y): cell row 0 never hits; a push button 512..531 is its
// turntable, one of 533.. its level crossing; a cell of no kind looks for a block in itself
// and its right, lower and lower-right neighbours.
PickHit hitTestLayoutView(const diagram::HitGrid &grid, int x, int y);

// The popup of a picked object: one entry per named command A..Z of its group, id = the
// group's base + the letter's code, text = prefix, number, ": " and the command's name.
std::vector<std::pair<int, std::string>> pickMenuEntries(const PickHit &hit, const CommandCatalogue &catalogue,
                                                         const EditorTexts &texts);

// The group and command letters of a popup id (902..2301); none for other ids.
std::optional<CommandLetters> pickedCommand(int id);

inline constexpr int kPickMenuFirst = 902;
inline constexpr int kPickMenuLast = 2301;

} // namespace schededit
