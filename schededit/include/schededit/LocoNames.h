#pragma once

#include "automation/LocoList.h"
#include "common/Log.h"

#include <string>
#include <vector>

namespace schededit {

// The names of the locos in use in the loco database, trimmed, in file order, read by the
// loco list's own reader (size check and the offer to convert an older database included).
// missingMessage is shown when the file cannot be opened (none when empty); badSizeText
// starts the message about a file of no record size, followed by the path.
std::vector<std::string> LoadLocoNames(const std::string &path, const std::string &missingMessage,
                                       const std::string &badSizeText, automation::LocoDatabasePrompts &prompts,
                                       common::LogSink &log);

} // namespace schededit
