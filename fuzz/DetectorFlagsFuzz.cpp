// The detector-flag file (".drm") beside the diagram, on top of a small diagram.
#include "FuzzSupport.h"

#include "common/AtomicFile.h"
#include "common/Log.h"
#include "diagram/LayoutFiles.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string diagramBytes = common::readFileBytes(KV_FUZZ_DEMO_DIR "/Demo.bws").bytes;
    auto layout = std::make_unique<diagram::Layout>();
    diagram::parseTrackDiagram(diagramBytes, "fuzz.bws", *layout, common::NullLog::instance());
    diagram::parseDrmFile(kvfuzz::text(data, size), *layout);
    (void)diagram::encodeDrmFile(*layout);
    return 0;
}
