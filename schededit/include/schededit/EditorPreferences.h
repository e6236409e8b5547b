#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"
#include "common/PrefFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace schededit {

// The editor's own settings in "QX_PREF_schededit_V3.pref": window geometry, language,
// the two check boxes, the jump-target display, the recent timetables and the last
// settings of the copy and move dialogs.
struct EditorPreferences {
    static constexpr const char *kFileName = "QX_PREF_schededit_V3.pref";
    static constexpr int kRecentWritten = 10;

    // A default-constructed record holds every key's default, as the reader gives them.
    EditorPreferences();

    int32_t height = 700; // client height + 20
    int32_t width = 950;
    int32_t x = 10;
    int32_t y = 10;
    int32_t language = 1; // 1 German, 2 English, 3 Italian, 4 French
    int32_t comment = 0;
    int32_t showRoutes = 0;
    int32_t jumpDisplay = 0;
    std::vector<std::string> recentFiles; // newest first
    struct Copy {
        int32_t toSequence = 0, fromLine = 0, toLine = 0, lastLine = 0;
        int32_t timer = 0, counter = 0, flag = 0, locoName = 0, title = 0, jumpLines = 0, gotoNumbers = 0;
    } copy;

    // Reads the groups and keys, each with its default. A missing file sets the window
    // defaults and leaves the rest; returns false then. A language outside 1..4 becomes 1.
    bool load(const std::string &path, common::LogSink &log = common::NullLog::instance());
    void read(common::PrefFile &file, common::LogSink &log = common::NullLog::instance());
    common::PrefWriter writer() const;
    common::WriteResult save(const std::string &path) const { return writer().save(path); }
};

} // namespace schededit
