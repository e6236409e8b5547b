// Writes the demo's preference files with the programs' own writers: the desk loads
// Demo.bws at start and reaches the layout through COM 1, which the demo maps to the
// simulator's link "sxsim-com1" in the data folder.
#include "common/GeneralPreferences.h"
#include "opsdesk/DeskPreferences.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_preferences FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const common::ScreenRect screen{0, 0, 1920, 1080};

    common::GeneralPreferences gp;
    gp.autoLoadGP = 1;
    gp.autoLoadBWS = "Demo.bws";
    // The demo timetable, loaded at start and switched on with the toolbar's button.
    gp.autoLoadFP = 1;
    gp.autoLoadFP3 = "Fahrplan/Demo_Desk.fp3";
    gp.sigSchalten = 1;
    // The network server on its usual port; no client is permitted until the operator adds one.
    gp.serverPort = 6666;
    for (auto &line : gp.busLineMap)
        line = {};
    gp.busLineMap[0] = {1, 1, 0};   // loco line
    gp.busLineMap[1] = {1, 1, 0};   // the command station's bus 1 (it carries bus lines 0 and 1 only)
    gp.comPorts[0].interfaceRow = 6; // the command station
    gp.comPorts[0].baudChoice = 0;
    gp.comPorts[0].used = 1;
    gp.comPorts[0].device = "sxsim-com1";
    auto &main = *gp.windows.entry(0);
    main.x = main.defaultX = 20;
    main.y = main.defaultY = 20;
    main.width = main.defaultWidth = 1100;
    main.height = main.defaultHeight = 800;
    auto r = common::SaveGeneralPreferences(gp, folder + "/" + std::string(common::kGeneralPreferencesFileName), screen);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }

    opsdesk::DeskPreferences desk;
    desk.language = 1;
    desk.runnableSequence = {0, 1, 1};
    desk.recentDiagrams = {"Demo.bws"};
    // The demo keeps blocks, holders, buttons and the bus bytes (turnout and signal positions)
    // from one session to the next.
    desk.end.block = desk.end.turnout = desk.end.signal = desk.end.button = desk.end.bus = 1;
    desk.autoload.block = desk.autoload.turnout = desk.autoload.signal = desk.autoload.button = desk.autoload.bus = 1;
    // Automatic runs with the desk's usual values: 20 s for the route, off at 50 km/h,
    // 90 km/h on the way, delay 10 for starting and braking.
    desk.autoDrive = {20, 50, 12, 90, 26, 10, 10, 1, 20};
    // A new throttle shows its function keys and speedometer; the delay 0 lets each loco
    // bring its own.
    for (int t = 1; t <= opsdesk::DeskPreferences::kThrottles; ++t) {
        desk.throttle[size_t(t)].functionsShown = 1;
        desk.throttle[size_t(t)].speedometerShown = 1;
    }
    auto d = desk.save(folder + "/" + opsdesk::DeskPreferences::kFileName);
    if (!d.ok) {
        std::fprintf(stderr, "%s\n", d.error.c_str());
        return 1;
    }
    return 0;
}
