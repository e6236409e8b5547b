#pragma once

#include "diagram/Held.h"

namespace diagram {
struct HeldTestAccess {
    template <typename T, long long I> static T &of(Held<T, I> &h) { return h.m_value; }
};
} // namespace diagram

namespace kvtest {

// A test's set-up writes a field the interlocking owns (a block's state, a holder, a route's
// state) directly, to start from a situation the run itself may take long to reach. The
// programs change these fields only through buslink::Interlocking.
template <typename T, long long I> T &held(diagram::Held<T, I> &h)
{
    return diagram::HeldTestAccess::of(h);
}

} // namespace kvtest
