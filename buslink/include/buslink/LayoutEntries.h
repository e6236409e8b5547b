#pragma once

#include "diagram/Layout.h"

#include <string>
#include <vector>

// The numbered entries of the layout's tables (entry 0 is unused) and who holds an object:
// one lookup for the gate, the route runner and the checker.
namespace buslink {

template <typename T> T *entryAt(std::vector<T> &table, int n)
{
    return n >= 1 && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
}

template <typename T> const T *entryAt(const std::vector<T> &table, int n)
{
    return n >= 1 && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
}

// The holder of a turnout or signal; null outside the tables or for another kind.
inline const std::string *holderField(const diagram::Layout &layout, int kind, int n)
{
    if (kind == diagram::KindTurnout) {
        const diagram::Turnout *t = entryAt(layout.turnouts, n);
        return t ? &t->requestLoco.get() : nullptr;
    }
    if (kind == diagram::KindSignal) {
        const diagram::Signal *s = entryAt(layout.signals, n);
        return s ? &s->requestLoco.get() : nullptr;
    }
    return nullptr;
}

// Who holds the object: a turnout's or signal's holder, a block's while it is requested
// (states 2..5; an empty name otherwise). Null outside the tables or for another kind.
inline const std::string *objectHolder(const diagram::Layout &layout, int kind, int n)
{
    static const std::string nobody;
    if (kind == diagram::KindBlock) {
        const diagram::Block *b = entryAt(layout.blocks, n);
        return !b ? nullptr : b->state >= 2 && b->state <= 5 ? &b->requestLoco.get() : &nobody;
    }
    return holderField(layout, kind, n);
}

} // namespace buslink
