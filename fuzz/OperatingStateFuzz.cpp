// The operating-state files: the first byte picks the group, the rest is its file. It is
// parsed and applied to the demo layout, then the group is written again.
#include "FuzzSupport.h"

#include "buslink/OperatingState.h"
#include "buslinktest/LinkAccess.h"
#include "common/AtomicFile.h"
#include "common/Log.h"
#include "diagram/LayoutFiles.h"

#include <memory>

namespace {
struct Host final : buslink::OperatingStateHost {
    bool lineEnabled(int line) const override { return line < 2; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string diagramBytes = common::readFileBytes(KV_FUZZ_DEMO_DIR "/Demo.bws").bytes;
    const auto group = buslink::StateGroup(kvfuzz::takeSelector(data, size, buslink::kStateGroups));
    auto layout = std::make_unique<diagram::Layout>();
    diagram::parseTrackDiagram(diagramBytes, "Demo.bws", *layout, common::NullLog::instance());
    buslink::OperatingStateSnapshot snapshot;
    snapshot.files.emplace_back();
    buslink::parseStateGroup(group, kvfuzz::text(data, size), snapshot.files.back());
    snapshot.files.back().present = true;
    Host host;
    // The layout's own interlocking, as the desk's core applies the state through the one of its layout.
    buslink::Interlocking interlocking = buslink::InterlockingTestAccess::make(*layout);
    buslink::applyOperatingState(snapshot, interlocking, host, common::NullLog::instance());
    (void)buslink::encodeStateGroup(group, *layout, host, false);
    return 0;
}
