/*
 * Reads the language number, using 1 if the file or group is missing or the number is outside 1 to
 * 4.
 */
#include "locobase/LocoPreferences.h"

#include "common/PrefFile.h"

namespace locobase {

int readLocoLanguage(const std::string &path)
{
    common::PrefFile file;
    if (!file.load(path).ok() || !file.selectGroup("Sprache"))
        return 1;
    const int64_t language = file.readInteger("Sprache", 1);
    return language >= 1 && language <= 4 ? int(language) : 1;
}

} // namespace locobase
