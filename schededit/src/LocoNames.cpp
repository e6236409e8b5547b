#include "schededit/LocoNames.h"

namespace schededit {

std::vector<std::string> LoadLocoNames(const std::string &path, const std::string &missingMessage,
                                       const std::string &badSizeText, automation::LocoDatabasePrompts &prompts,
                                       common::LogSink &log)
{
    // The reader words its size message from two program texts around the path.
    automation::LocoList list([&badSizeText](int n) { return n == 630 ? badSizeText : std::string(); }, log);
    list.LoadLocoDatabase(path, missingMessage, prompts);
    return list.names();
}

} // namespace schededit
