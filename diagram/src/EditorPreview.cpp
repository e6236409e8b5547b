/*
 * Writes a block state or signal aspect straight into its held field, narrowed to int8_t.
 */
#include "diagram/EditorPreview.h"

#include "HeldAccess.h"

namespace diagram {

void previewBlockState(Block &block, int state)
{
    HeldAccess::of(block.state) = int8_t(state);
}

void previewSignalAspect(Signal &signal, int aspect)
{
    HeldAccess::of(signal.aspect) = int8_t(aspect);
}

} // namespace diagram
