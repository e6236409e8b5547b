/*
 * Turns the menu's language and last backup folder into preference file text and back, with
 * menuWriter as the one place that lays out the groups for both the bytes and the save.
 */
#include "hubmenu/MenuPreferences.h"

#include "common/PrefFile.h"

namespace hubmenu {

namespace {
common::PrefWriter menuWriter(const MenuPreferences &prefs)
{
    common::PrefWriter w;
    w.group("Sprache");
    w.writeInteger("Sprache", prefs.language);
    w.comment("");
    w.group("Sicherung");
    w.writeText("Pfad", prefs.backupFolder);
    w.comment("");
    return w;
}
} // namespace

bool readMenuPreferences(const std::string &path, MenuPreferences &prefs, common::LogSink &log)
{
    common::PrefFile file;
    // prefs is touched only after a successful load. From then on missing keys count as defaults:
    // language 1 and an empty folder, which replaces the one held before.
    if (!file.load(path, log).ok())
        return false;
    file.selectGroup("Sprache");
    const auto language = file.readInteger("Sprache", 1);
    prefs.language = language == 0 ? 1 : int(language);
    file.selectGroup("Sicherung");
    prefs.backupFolder = file.readText("Pfad", "");
    return true;
}

std::string menuPreferencesBytes(const MenuPreferences &prefs)
{
    return menuWriter(prefs).bytes();
}

common::WriteResult writeMenuPreferences(const std::string &path, const MenuPreferences &prefs)
{
    return menuWriter(prefs).save(path);
}

} // namespace hubmenu
