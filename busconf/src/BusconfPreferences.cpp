/*
 * Loads and saves the program's own preference file: language, bus line, and the position, open
 * state and addresses of the manual rows. Loading and writing use the same group and key names, so
 * a key changed in one must be changed in the other.
 */
#include "busconf/BusconfPreferences.h"

namespace busconf {

bool loadBusconfPreferences(const std::string &path, BusconfPreferences &prefs, common::LogSink &log)
{
    common::PrefFile file;
    const auto result = file.load(path, log);
    // After a failed load the language is 1 and the other preferences keep what the caller had in
    // them. A failure without an error text is not logged.
    if (!result.ok()) {
        if (!result.error.empty())
            log.log(result.error);
        prefs.language = 1;
        return false;
    }
    file.selectGroup("Sprache");
    const int64_t language = file.readInteger("Sprache", 1);
    // A stored 0 turns into language 1 without a log line, while 5 or -1 is logged first.
    if (language < 0 || language > 4)
        log.log(path + ": Sprache = " + std::to_string(language) + " is not a language 1..4; 1 is used");
    prefs.language = int8_t(language >= 1 && language <= 4 ? language : 1);

    file.selectGroup("Bus");
    const int64_t line = file.readInteger("Bus", 0);
    if (line < 0 || line > 8)
        log.log(path + ": Bus = " + std::to_string(line) + " is not a bus line 0..8; 0 is used");
    prefs.busLine = int8_t(line >= 0 && line <= 8 ? line : 0);

    file.selectGroup("Steller");
    prefs.stellerOpen = file.readInteger("StellerOffen", 0) != 0;
    prefs.stellerX = int32_t(file.readInteger("StellerPosX", BusconfPreferences::kDefaultStellerX));
    prefs.stellerY = int32_t(file.readInteger("StellerPosY", BusconfPreferences::kDefaultStellerY));
    // The keys count from 1: row 0 is read from Steller1. A missing key gives address 0.
    for (size_t row = 0; row < prefs.stellerAddresses.size(); ++row)
        prefs.stellerAddresses[row] = int16_t(file.readInteger("Steller" + std::to_string(row + 1), 0));
    return true;
}

common::PrefWriter busconfPreferencesWriter(const BusconfPreferences &prefs)
{
    common::PrefWriter w;
    w.group("Sprache");
    w.writeInteger("Sprache", prefs.language);
    w.comment("");
    w.group("Bus");
    w.writeInteger("Bus", prefs.busLine);
    w.comment("");
    w.group("Steller");
    w.writeInteger("StellerOffen", prefs.stellerOpen ? 1 : 0);
    w.writeInteger("StellerPosX", prefs.stellerX);
    w.writeInteger("StellerPosY", prefs.stellerY);
    for (size_t row = 0; row < prefs.stellerAddresses.size(); ++row)
        w.writeInteger("Steller" + std::to_string(row + 1), prefs.stellerAddresses[row]);
    w.comment("");
    return w;
}

common::WriteResult saveBusconfPreferences(const std::string &path, const BusconfPreferences &prefs)
{
    return busconfPreferencesWriter(prefs).save(path);
}

} // namespace busconf
