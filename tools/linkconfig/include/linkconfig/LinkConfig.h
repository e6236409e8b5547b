#pragma once

#include "linkconfig/SetupFiles.h"

#include "flasher/Message.h"
#include "flasher/StationLink.h"

#include "platform/Clock.h"

#include <string>

namespace linkconfig
{

// What the set-up needs of its windows: message boxes and the small search window.
class LinkConfigHost
{
public:
    virtual ~LinkConfigHost() = default;
    virtual void showMessage(const flasher::Message &message) = 0;
    virtual bool askYesNo(const flasher::Message &message) = 0;
    // The search window "Suche ORBA": opened, its text and bar at a step 1..8, closed.
    virtual void searchOpened() = 0;
    virtual void searchStep(int step, const std::string &text) = 0;
    virtual void searchClosed() = 0;
    // True once the program is asked to end (SIGTERM): the search stops at its next step and
    // nothing more is asked or written.
    virtual bool ending() const = 0;
};

struct LinkConfigSetup {
    std::string dataFolder;
    std::string sysRoot = "/";
    std::string defaultPositionsPath; // empty when there is none
    common::ScreenRect screen { 0, 0, 1920, 1080 };
    flasher::PortFactory ports;
};

// Tries COM 1..8 (as the general preferences map them to devices) for the station;
// returns its port, or 0 (also when the host is ending).
int probeStationPorts(const common::GeneralPreferences &general, const std::string &dataFolder,
    const flasher::PortFactory &ports, platform::Clock &clock, LinkConfigHost &host);

// The whole set-up: the adapters' latency timer, then the question, the search (repeated
// on request) and, after the operator's Yes, the three preference files rewritten.
void runLinkConfigMain(const LinkConfigSetup &setup, platform::Clock &clock, LinkConfigHost &host);

} // namespace linkconfig
