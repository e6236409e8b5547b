// The desk's timetable reader, with the demo layout and without one, then its lines again.
#include "FuzzSupport.h"

#include "automation/Timetable.h"
#include "common/AtomicFile.h"
#include "common/Log.h"
#include "diagram/LayoutFiles.h"

#include <memory>

// Writes the input after its first byte to a scratch file and reads it into a fresh model. An odd
// first byte passes the layout; an even one, or empty input, passes null.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built on the first call and kept for the process, so later inputs skip the diagram parse.
    static const auto layout = [] {
        auto l = std::make_unique<diagram::Layout>();
        diagram::parseTrackDiagram(common::readFileBytes(KV_FUZZ_DEMO_DIR "/Demo.bws").bytes, "Demo.bws", *l,
                                   common::NullLog::instance());
        return l;
    }();
    const bool withLayout = kvfuzz::takeSelector(data, size, 2) == 1;
    const std::string path = kvfuzz::scratchFile("T.FP3", kvfuzz::text(data, size));
    automation::TimetableModel model;
    automation::readTimetableFile(path, withLayout ? layout.get() : nullptr, model);
    (void)model.fileLines();
    return 0;
}
