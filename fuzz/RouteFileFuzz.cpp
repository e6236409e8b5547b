// The route file reader (either time unit, chosen by the first byte), then the writer.
#include "FuzzSupport.h"

#include "common/Log.h"
#include "diagram/LayoutFiles.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto unit = kvfuzz::takeSelector(data, size, 2) == 0 ? diagram::RouteTimeUnit::Milliseconds
                                                                : diagram::RouteTimeUnit::Tenths;
    auto layout = std::make_unique<diagram::Layout>();
    diagram::parseRouteFile(kvfuzz::text(data, size), "fuzz.FS", *layout, common::NullLog::instance(), unit);
    (void)diagram::encodeRouteFile(*layout, unit);
    return 0;
}
