#pragma once

// The tests' way past the link's and the interlocking's own operations: a bus image set up as
// a fixture, a write put into the queue directly without queueWrite's judgement, and one step
// of the interlocking tested alone.

#include "buslink/BusLink.h"
#include "buslink/Interlocking.h"

namespace buslink {
struct BusLinkTestAccess {
    static BusWriteQueue &queue(BusLink &link) { return link.m_writes; }
    static BusImage &image(BusLink &link) { return link.m_image; }
    // A write put on the queue as a producer would, past the gate.
    static bool queueWrite(BusLink &link, const BusWrite &write) { return link.queueWrite(write); }
};

// The interlocking's own steps of a block (a route's reservation, a request, a release).
struct InterlockingTestAccess {
    // The interlocking of a test's own layout (the rigs stand in for the desk's core).
    static Interlocking make(diagram::Layout &layout) { return Interlocking(layout); }

    explicit InterlockingTestAccess(diagram::Layout &layout) : m_interlocking(layout) {}
    void reserveBlock(diagram::Block &block, int state, const std::string &holder, int route, bool releaseWhenFree)
    {
        m_interlocking.reserveBlock(block, state, holder, route, releaseWhenFree);
    }
    static void requestBlock(diagram::Block &block, int state, const std::string &holder, bool releaseWhenFree)
    {
        Interlocking::requestBlock(block, state, holder, releaseWhenFree);
    }
    static BlockRelease releaseBlock(diagram::Block &block) { return Interlocking::releaseBlock(block); }

private:
    Interlocking m_interlocking;
};
} // namespace buslink
