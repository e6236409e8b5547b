#include "locobase/LocoPreferences.h"

#include "common/Cp1252.h"
#include "common/PrefFile.h"
#include "common/TextLines.h"

namespace locobase {

namespace {

bool isGroupLine(const std::string &line)
{
    return common::trim(line).starts_with('[');
}

bool isGroup(const std::string &line, const std::string &upperName)
{
    return common::upperCase(common::trim(line)) == "[" + upperName + "]";
}

bool isKey(const std::string &line, const std::string &upperKey)
{
    const auto eq = line.find('=');
    return eq != std::string::npos && common::upperCase(common::trim(line.substr(0, eq))) == upperKey;
}

} // namespace

int readLocoLanguage(const std::string &path)
{
    common::PrefFile file;
    if (!file.load(path).ok() || !file.selectGroup("Sprache"))
        return 1;
    const int64_t language = file.readInteger("Sprache", 1);
    return language >= 1 && language <= 4 ? int(language) : 1;
}

std::vector<std::string> withLocoLanguage(std::vector<std::string> lines, int language)
{
    const std::string entry = "Sprache = " + std::to_string(language);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!isGroup(lines[i], "SPRACHE"))
            continue;
        size_t k = i + 1;
        for (; k < lines.size() && !isGroupLine(lines[k]); ++k)
            if (isKey(lines[k], "SPRACHE")) {
                lines[k] = entry;
                return lines;
            }
        lines.insert(lines.begin() + std::ptrdiff_t(i + 1), entry);
        return lines;
    }
    lines.insert(lines.begin(), {"[Sprache]", entry});
    return lines;
}

common::WriteResult writeLocoLanguage(const std::string &path, int language)
{
    const common::TextLinesResult old = common::readTextLines(path);
    if (!old.ok && !old.missing)
        return {false, old.error};
    return common::writeTextLines(path, withLocoLanguage(old.lines, language));
}

} // namespace locobase
