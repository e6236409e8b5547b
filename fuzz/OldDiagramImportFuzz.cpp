// The import of an older track diagram, then the current writer on what it read.
#include "FuzzSupport.h"

#include "common/Log.h"
#include "diagram/LayoutFiles.h"
#include "trackdraw/V2Import.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int pageFormat = kvfuzz::takeSelector(data, size, 8);
    auto layout = std::make_unique<diagram::Layout>();
    trackdraw::ReadV2LayoutFile(kvfuzz::text(data, size), "fuzz.bws", trackdraw::ImportSettings{}, pageFormat,
                                *layout, common::NullLog::instance());
    (void)diagram::encodeTrackDiagram(*layout);
    return 0;
}
