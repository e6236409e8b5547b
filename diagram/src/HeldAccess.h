#pragma once

#include "diagram/Held.h"

namespace diagram {

// The diagram's readers and reset write held fields: a file read, a table cleared, the
// station's image taken into the layout.
struct HeldAccess {
    template <typename T, long long I> static T &of(Held<T, I> &h) { return h.m_value; }
};

} // namespace diagram
