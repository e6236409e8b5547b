#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"
#include "common/PrefFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace opsdesk {

// The desk's own settings in "QX_PREF_opsdesk_V3.pref": throttles, SX monitor rows, window
// and toolbar states, runnable sequences, multiple-traction sets, the operating-state
// switches, the language, automatic-run parameters, keyboard options and recent files.
struct DeskPreferences {
    static constexpr const char *kFileName = "QX_PREF_opsdesk_V3.pref";
    static constexpr int kThrottles = 2;
    static constexpr int kSequences = 2;
    static constexpr int kRecent = 10;

    struct ThrottleSettings {
        int16_t x = 0, y = 0;
        std::string loco;
        uint8_t state = 0;      // open at exit
        int16_t delay = 0;
        uint8_t delayActive = 0, pictureShown = 0, functionsShown = 0, speedometerShown = 0;
    };
    struct MonitorRow {
        int16_t busLine = 0, address = 0, on = 0;
    };
    struct TractionSet {
        uint8_t active = 0;
        std::string loco1;
        std::array<std::string, 3> loco;   // locos 2..4
        std::array<uint8_t, 3> a{};        // switch A of locos 2..4
        std::array<uint8_t, 3> d{};        // switch D of locos 2..4
        uint8_t light = 0, speed = 0;
    };
    // The operating-state parts written at exit ("Ende") and read at start ("Autoload").
    struct EndSwitches {
        uint8_t block = 0, blockOccupiedOnly = 0, turnout = 0, signal = 0, button = 0, route = 0, timetable = 0,
                bus = 0, maintenance = 0;
    };
    struct AutoloadSwitches {
        uint8_t block = 0, turnout = 0, signal = 0, button = 0, route = 0, timetable = 0, bus = 0;
    };
    struct AutoDrive {
        uint8_t waitTime = 0, startSpeed = 0, startRoute = 0, blockSpeed = 0, blockRoute = 0, startDelay = 0,
                brakeDelay = 0, routeWait = 0, routeWaitTime = 0;
    };

    // A default-constructed record holds what a folder without the file gets: every key's
    // default, with the runnable-sequence switches off.
    DeskPreferences();

    std::array<ThrottleSettings, kThrottles + 1> throttle{};   // 1..2
    int32_t regMask = 0, regMask1 = 0;
    std::array<MonitorRow, 5> monitorRow{};                    // 1..4
    int32_t monitorOpen = 0;
    std::array<uint8_t, 15> windowFlags{};                     // 1..14
    std::array<uint8_t, kSequences + 1> runnableSequence{};    // 1..2
    std::array<TractionSet, 9> traction{};                     // 1..8
    EndSwitches end;
    AutoloadSwitches autoload;
    uint8_t language = 1;
    // Toolbar buttons whose windows reopen at the next start, by button number.
    std::vector<int> reopenButtons;
    AutoDrive autoDrive;
    uint8_t ctrlA = 0, ctrlZ = 0;
    std::vector<std::string> recentDiagrams;
    std::vector<std::string> recentTimetables;

    // Reads the file; a missing or unreadable file reads nothing and keeps every value.
    bool load(const std::string &path, common::LogSink &log = common::NullLog::instance());
    // Every value from the parsed file; a missing key takes its default.
    void read(const common::PrefFile &file);
    // Writes every group anew. A failure comes back with its error text.
    common::WriteResult save(const std::string &path) const;
    // The lines save writes.
    common::PrefWriter writer() const;

    bool reopen(int button) const;
    // Puts a path first in a recent list, without duplicates, at most ten entries.
    static void rememberRecent(std::vector<std::string> &list, const std::string &path);
};

// The toolbar buttons whose state "STP-Button" keeps, in writing order.
struct ReopenButtonKey {
    const char *key;
    int button;
};
extern const std::array<ReopenButtonKey, 15> kReopenButtonKeys;

} // namespace opsdesk
