// The preference files: the first byte picks the reader, the rest is the file.
#include "FuzzSupport.h"

#include "busconf/BusconfPreferences.h"
#include "buswatch/BusMonitorPreferences.h"
#include "common/GeneralPreferences.h"
#include "common/Log.h"
#include "common/PrefFile.h"
#include "common/WindowGeometry.h"
#include "hubmenu/MenuPreferences.h"
#include "locobase/MeasureSettings.h"
#include "opsdesk/DeskPreferences.h"
#include "schededit/EditorPreferences.h"

#include <memory>

// Gives the input after its first byte to one of eight preference readers. Case 0 parses the bytes
// in memory, while the others read them by path from a scratch file. In cases 0 to 2 the values
// read also go to the matching writer function, which in 1 and 2 depends on a successful load.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int reader = kvfuzz::takeSelector(data, size, 8);
    const std::string_view bytes = kvfuzz::text(data, size);
    // The file is truncated on each write, so no tail of a longer earlier input remains.
    const std::string path = kvfuzz::scratchFile("fuzz.pref", bytes);
    common::NullLog &log = common::NullLog::instance();
    switch (reader) {
    case 0: {
        common::PrefFile file;
        file.parse(bytes, "fuzz.pref", log);
        auto prefs = std::make_unique<common::GeneralPreferences>();
        // The screen rectangle is fixed and the same for reading and writing, so the result does
        // not depend on the machine's display.
        common::readGeneralPreferences(file, *prefs, common::ScreenRect{0, 0, 1920, 1080}, log);
        (void)common::writeGeneralPreferences(*prefs, common::ScreenRect{0, 0, 1920, 1080});
        break;
    }
    case 1: {
        auto prefs = std::make_unique<opsdesk::DeskPreferences>();
        if (prefs->load(path, log))
            (void)prefs->writer();
        break;
    }
    case 2: {
        busconf::BusconfPreferences prefs;
        if (busconf::loadBusconfPreferences(path, prefs, log))
            (void)busconf::busconfPreferencesWriter(prefs);
        break;
    }
    case 3: {
        auto table = std::make_unique<common::WindowGeometryTable>();
        (void)common::LoadDefaultWindowPositions(*table, path, log);
        break;
    }
    case 4: {
        hubmenu::MenuPreferences prefs;
        (void)hubmenu::readMenuPreferences(path, prefs, log);
        break;
    }
    case 5: (void)buswatch::LoadBusMonitorPreferences(path, log); break;
    case 6: {
        schededit::EditorPreferences prefs;
        (void)prefs.load(path, log);
        break;
    }
    // Reached by selector 7, the one remainder without a case of its own.
    default: (void)locobase::readMeasurePreferences(path); break;
    }
    return 0;
}
