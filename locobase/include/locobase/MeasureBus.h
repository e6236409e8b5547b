#pragma once

#include "locobase/ThrottleBus.h"

namespace locobase {

// What the speed measurement uses of the bus link besides the throttle's part: the bus image
// of any line, where the sensors of the measuring track report.
class MeasureBus : public ThrottleBus {
public:
    virtual int busValue(int line, int address) const = 0;
};

} // namespace locobase
