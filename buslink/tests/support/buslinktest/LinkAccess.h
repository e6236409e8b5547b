#pragma once

// The tests' way past the link's own operations: a bus image set up as a fixture or a write
// put into the queue directly, without queueWrite's judgement.

#include "buslink/BusLink.h"

namespace buslink {
struct BusLinkTestAccess {
    static BusWriteQueue &queue(BusLink &link) { return link.m_writes; }
    static BusImage &image(BusLink &link) { return link.m_image; }
};
} // namespace buslink
