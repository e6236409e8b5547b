#pragma once

#include "diagram/Layout.h"

namespace diagram {

// The demo layout of examples/demo, built in code: a station with a passing loop.
Layout demoLayout();

} // namespace diagram
