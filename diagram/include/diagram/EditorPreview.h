#pragma once

#include "diagram/Layout.h"

// The editors draw states in layouts that never run on a bus: trackdraw's colour tool shows a
// section requested or occupied, routeedit shows a route's signals as the route sets them.
// These are the only writes of a block's state or a signal's aspect outside the interlocking,
// and no program that drives a layout calls them.
namespace diagram {

void previewBlockState(Block &block, int state);
void previewSignalAspect(Signal &signal, int aspect);

} // namespace diagram
