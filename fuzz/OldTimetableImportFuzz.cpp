// The import of an older timetable file, then the lines the editor would save.
#include "FuzzSupport.h"

#include "schededit/CommandCatalogue.h"
#include "schededit/OldTimetableImport.h"
#include "schededit/TimetableFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const schededit::CommandCatalogue *cat = [] {
        auto *c = new schededit::CommandCatalogue;
        c->BuildCommandCatalogue();
        return c;
    }();
    static const auto ids = cat->buildIdTable();
    schededit::TimetableDocument doc;
    schededit::importOldTimetable(doc, kvfuzz::text(data, size), *cat, 1, "fuzz.fpw");
    (void)schededit::timetableFileLines(doc, ids);
    return 0;
}
