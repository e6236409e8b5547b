#pragma once

#include <initializer_list>

namespace trackdraw {

// The pointer that a command wants over the sheet while it runs. A pick waits for a click
// on an element and shows the up arrow; a move hides the pointer while the element's
// outline follows it. Both keep the pointer on the sheet until they end.
enum class SheetPointer { Normal, Pick, Hidden };

// Whether the pointer is kept on the sheet.
constexpr bool confinesPointer(SheetPointer p)
{
    return p != SheetPointer::Normal;
}

// Of several commands at most one runs: the pointer of the first that wants one.
inline SheetPointer wantedPointer(std::initializer_list<SheetPointer> pointers)
{
    for (SheetPointer p : pointers)
        if (p != SheetPointer::Normal)
            return p;
    return SheetPointer::Normal;
}

} // namespace trackdraw
