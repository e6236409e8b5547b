#pragma once

#include "hubmenu/ProgramTable.h"
#include "platform/Clock.h"

#include <functional>
#include <string>

namespace hubmenu {

// What a start needs of the menu's station link.
class LinkControl {
public:
    virtual ~LinkControl() = default;
    // Stops the link thread, joins it and closes every port.
    virtual void stopLink() = 0;
    // Opens the ports and starts a new link thread.
    virtual void startLink() = 0;
    // Reads the general preferences again (the port set-up may have changed).
    virtual void reloadGeneralPreferences() = 0;
};

// Starts the suite's programs by the start rule: a program starts only when its executable
// exists and is not empty; the ports are freed first, and the data folder is passed on.
class ProgramLauncher {
public:
    using PathLookup = std::function<std::string(platform::Program)>;

    ProgramLauncher(LinkControl &link, platform::Clock &clock, std::string dataFolder,
                    PathLookup pathOf = [](platform::Program p) { return platform::programPath(p); });

    // Starts a slot's program. True when it was started: the menu then ends. False when its
    // executable is missing or empty, or the system refused it (the error is in lastError()).
    // A language 1..4 is first written to the program's own preference file, so the program
    // starts in the menu's language.
    bool startSlot(int slot, int language = 0);

    // The interface set-up program: the link stops, linkconfig runs and is waited for, the
    // general preferences are read again and the link opens anew. False when it could not run.
    // While it runs, keepWaiting is called again and again (the menu handles its events
    // there); when it returns false the menu is ending: linkconfig is asked to end too and
    // the run returns at once, leaving the link stopped.
    bool runLinkConfig(const std::function<bool()> &keepWaiting = [] { return true; });

    const std::string &lastError() const { return m_lastError; }

private:
    std::vector<std::string> withDataFolder(std::vector<std::string> args) const;

    LinkControl &m_link;
    platform::Clock &m_clock;
    std::string m_dataFolder;
    PathLookup m_pathOf;
    std::string m_lastError;
};

// True when a file exists, is a regular file and is not empty.
bool startableFile(const std::string &path);

} // namespace hubmenu
