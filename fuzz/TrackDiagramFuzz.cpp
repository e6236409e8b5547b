// The track diagram reader, then its writer on whatever it read: nothing the file holds may
// crash either or leave a reference outside its table.
#include "FuzzSupport.h"

#include "common/Log.h"
#include "diagram/LayoutFiles.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto layout = std::make_unique<diagram::Layout>();
    diagram::parseTrackDiagram(kvfuzz::text(data, size), "fuzz.bws", *layout, common::NullLog::instance());
    (void)diagram::encodeTrackDiagram(*layout);
    (void)diagram::encodeRouteFile(*layout, diagram::RouteTimeUnit::Milliseconds);
    return 0;
}
