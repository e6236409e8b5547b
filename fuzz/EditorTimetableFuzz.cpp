// The timetable editor's reader (the file and its sequence names), then a save and a second
// read that must give the same lines.
#include "FuzzSupport.h"

#include "schededit/CommandCatalogue.h"
#include "schededit/TimetableFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto ids = [] {
        schededit::CommandCatalogue cat;
        cat.BuildCommandCatalogue();
        return cat.buildIdTable();
    }();
    const int which = kvfuzz::takeSelector(data, size, 2);
    const std::string path = kvfuzz::scratchFile("T.FP3", which == 0 ? kvfuzz::text(data, size) : "");
    kvfuzz::scratchFile("T.sna", which == 1 ? kvfuzz::text(data, size) : "");
    schededit::TimetableDocument doc;
    if (!schededit::LoadTimetable(doc, path, ids).ok)
        return 0;
    const std::string again = (kvfuzz::scratchFolder() / "U.FP3").string();
    if (!schededit::SaveTimetable(doc, again, ids).ok)
        return 0;
    schededit::TimetableDocument back;
    if (!schededit::LoadTimetable(back, again, ids).ok ||
        schededit::timetableFileLines(back, ids) != schededit::timetableFileLines(doc, ids))
        std::abort();
    return 0;
}
