/*
 * Starts the suite's programs and hands the serial ports over to them. Both starts check the
 * executable first, then stop the link, then launch; startSlot leaves the link stopped on success
 * because the menu ends, while runLinkConfig waits and opens it again.
 */
#include "hubmenu/ProgramLauncher.h"

#include "common/PrefFile.h"

#include <sys/stat.h>

namespace hubmenu {

bool startableFile(const std::string &path)
{
    // stat follows symbolic links, so a link to a non-empty regular file counts as startable.
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

ProgramLauncher::ProgramLauncher(LinkControl &link, platform::Clock &clock, std::string dataFolder, PathLookup pathOf)
    : m_link(link), m_clock(clock), m_dataFolder(std::move(dataFolder)), m_pathOf(std::move(pathOf))
{
}

std::vector<std::string> ProgramLauncher::withDataFolder(std::vector<std::string> args) const
{
    // The folder goes behind the arguments already there: {"123"} becomes {"123", "--data",
    // folder}. Without a folder nothing is added.
    if (!m_dataFolder.empty())
        args.insert(args.end(), {"--data", m_dataFolder});
    return args;
}

bool ProgramLauncher::startSlot(int slot, int language)
{
    m_lastError.clear();
    const ProgramSlot *row = programSlot(slot);
    if (!row)
        return false;
    // These tests come before the link is touched, so an unknown slot or missing program leaves it
    // running. lastError() stays empty in both cases.
    const std::string path = m_pathOf(row->program);
    if (!startableFile(path))
        return false;
    if (row->languageFile && language >= 1 && language <= 4) {
        // A file that cannot be written keeps the program's own language; it still starts.
        const std::string file = m_dataFolder.empty() ? row->languageFile : m_dataFolder + "/" + row->languageFile;
        common::setPreferenceInteger(file, "Sprache", "Sprache", language);
    }
    // The started program needs the ports: the link lets them go first.
    m_link.stopLink();
    const auto result = platform::startProgram(path, withDataFolder({startArgument(*row, m_clock.nowMs())}));
    if (!result.started) {
        m_lastError = result.error;
        // The menu goes on after a refused start, so it takes its ports back.
        m_link.startLink();
        return false;
    }
    return true;
}

bool ProgramLauncher::runLinkConfig(const std::function<bool()> &keepWaiting)
{
    m_lastError.clear();
    const std::string path = m_pathOf(platform::Program::LinkConfig);
    if (!startableFile(path)) {
        m_lastError = "Program not found: " + path;
        return false;
    }
    m_link.stopLink();
    const auto result = platform::startProgram(path, withDataFolder({}), false);
    if (result.started)
        while (!platform::programEnded(result.pid))
            if (!keepWaiting()) {
                platform::terminateProgram(result.pid);
                // Counts as a success, since linkconfig did run.
                return true;
            }
    m_clock.sleepMs(200);
    // Has to come before startLink, so that the ports open with the settings linkconfig may have
    // changed. A refused start passes through here as well and gets its link back.
    m_link.reloadGeneralPreferences();
    m_clock.sleepMs(100);
    m_link.startLink();
    if (!result.started)
        m_lastError = result.error;
    return result.started;
}

} // namespace hubmenu
