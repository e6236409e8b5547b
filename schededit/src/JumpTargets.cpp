/*
 * Keeps line references right when lines of a sequence shift: the then line, the else line and, in
 * group 'G', the number in value1. Callers ask jumpsLeavingRange first and refuse the shift if it
 * names lines, since RenumberJumpTargets writes new numbers without a range check. jumpsToPlace
 * compares with the numbers as they stand, so it belongs before the renumbering.
 */
#include "schededit/JumpTargets.h"

#include "schededit/TimetableGrid.h"

namespace schededit {

namespace {

bool isJump(const TimetableAction &action)
{
    return action.letters.group == 'G';
}

// A reference below the place does not move, and 0 or less means no jump. With place 1 and delta
// -1, a jump to 1 would become 0 and so leaves the range.
bool leaves(int64_t reference, int place, int delta)
{
    if (reference < place || reference <= 0)
        return false;
    const int64_t moved = reference + delta;
    return moved < 1 || moved > kLastRow + 1;
}

} // namespace

std::vector<int> jumpsLeavingRange(const TimetableDocument &doc, int sequence, int place, int delta, int skipLine)
{
    std::vector<int> lines;
    for (int i = 1; i <= kLastRow + 1; ++i) {
        const TimetableAction *a = doc.at(sequence, i);
        if (!a || i == skipLine)
            continue;
        if (leaves(a->thenLine, place, delta) || leaves(a->elseLine, place, delta)
            || (isJump(*a) && leaves(cellValue(a->value1), place, delta)))
            lines.push_back(i);
    }
    return lines;
}

std::vector<JumpReference> jumpsToPlace(const TimetableDocument &doc, int sequence, int place)
{
    std::vector<JumpReference> found;
    for (int i = 1; i <= kLastRow + 1; ++i) {
        const TimetableAction *a = doc.at(sequence, i);
        if (!a)
            continue;
        if (a->thenLine == place)
            found.push_back({i, 'J'});
        else if (a->elseLine == place)
            found.push_back({i, 'N'});
        else if (isJump(*a) && i > place && cellValue(a->value1) >= place)
            found.push_back({i, 'G'});
    }
    return found;
}

void RenumberJumpTargets(TimetableDocument &doc, int sequence, int place, int delta)
{
    for (int i = 1; i <= kLastRow + 1; ++i) {
        TimetableAction *a = doc.at(sequence, i);
        if (!a)
            continue;
        if (a->thenLine >= place)
            a->thenLine = int16_t(a->thenLine + delta);
        if (a->elseLine >= place)
            a->elseLine = int16_t(a->elseLine + delta);
        if (isJump(*a)) {
            const int64_t target = cellValue(a->value1);
            if (target >= place)
                a->value1 = std::to_string(target + delta);
        }
    }
}

} // namespace schededit
