/*
 * Leads the operator through the set-up: latency timer, search question, port search, result and,
 * after a Yes, the writing of the preference files. runLinkConfigMain holds the sequence and
 * probeStationPorts does one pass over the ports; both reach the operator only through the host.
 * The preferences are read once before the first search, changed in memory when a station is
 * found, and reach the disk only through writeSetupFiles. A host that is ending cuts the search
 * short, and the run then returns without asking or writing more.
 */
#include "linkconfig/LinkConfig.h"

#include "linkconfig/LatencyTimer.h"

namespace linkconfig
{

namespace
{

using flasher::Icon;
using flasher::Message;

constexpr const char *kTitle = "ORBA-ComPort-Einstellungen";
constexpr int64_t kStepPauseMs = 200;
constexpr int64_t kSettleMs = 200;
constexpr int64_t kSecondTryPauseMs = 400;
constexpr int64_t kFoundStepMs = 400;

// The adapters' latency timer could not be set: why, and how to set it by hand here.
flasher::Message latencyMessage(const LatencyResult &latency)
{
    // The command in the text needs a device name: the first adapter that failed, or ttyUSB0 as an
    // example when none was found and the failed list is empty.
    const std::string tty = latency.failed.empty() ? std::string("ttyUSB0") : latency.failed.front();
    const std::string howTo = "Diese Einstellung kann aber später als Administrator durchgeführt werden:\n"
                              "   echo 2 | sudo tee /sys/bus/usb-serial/devices/"
        + tty + "/latency_timer\n\n";
    if (latency.outcome == LatencyOutcome::NoAdapter)
        return { "USB-Adapter",
            "Zum Einstellen der optimalen Übertragungsgeschwindigkeit\n"
            "muss die Wartezeit (latency_timer) des USB-Adapters der ORBA auf 2 ms gesetzt werden.\n\n"
            "Es ist aber kein USB-Adapter der ORBA (USB 0403:6001) angeschlossen.     \n"
                + howTo,
            Icon::Warning };
    std::string adapters;
    for (const std::string &name : latency.failed)
        adapters += "   /sys/bus/usb-serial/devices/" + name + "/latency_timer\n";
    return { "Berechtigungen",
        "Zum Einstellen der optimalen Übertragungsgeschwindigkeit\n"
        "muss die Wartezeit (latency_timer) des USB-Adapters der ORBA auf 2 ms gesetzt werden.\n\n"
        "Leider kann dies hier wegen unzureichender Berechtigungen nicht erfolgen:     \n"
            + adapters + "darf nur der Administrator (root) schreiben.\n\n" + howTo,
        Icon::Warning };
}

const char *const kSearchQuestion = "Nun kann nach der ORBA Zentrale gesucht werden und     \n"
                                    "KALVORA Vanto entsprechend konfiguriert werden.      \n\n"
                                    "Dazu muss die ORBA Zentrale mit dem PC über ein USB    \n"
                                    "A/B Kabel verbunden und mit Strom versorgt sein       \n"
                                    "(LED1 leuchtet, LED3 flackert).\n\n"
                                    "Soll nach der ORBA Zentrale gesucht werden?    \n\n";

const char *const kNotFoundQuestion = "\nEs konnte leider keine funktionierende ORBA erkannt werden!    \n\n"
                                      "Bitte schließen Sie die ORBA Zentrale mit einem USB A/B Kabel     \n"
                                      "an ihren PC an, versorgen Sie sie mit Strom und wiederholen   \n"
                                      "bitte die Suche. \n\n"
                                      "Soll die Suche wiederholt werden?\n\n";

} // namespace

// Tries the ports in ascending order and stops at the first that answers, so with stations on 3
// and 5 the result is 3. The general preferences supply only the device path for each number.
int probeStationPorts(const common::GeneralPreferences &general, const std::string &dataFolder,
    const flasher::PortFactory &ports, platform::Clock &clock, LinkConfigHost &host)
{
    host.searchOpened();
    int found = 0;
    // Every wait is a step after which an ending program stops searching.
    auto wait = [&](int64_t ms) {
        clock.sleepMs(ms);
        return !host.ending();
    };
    for (int n = 1; n <= kSearchPorts && found == 0 && !host.ending(); ++n) {
        host.searchStep(n, "bin bei Com " + std::to_string(n));
        if (!wait(kStepPauseMs))
            break;
        auto port = ports();
        platform::SerialSettings settings;
        settings.baud = flasher::kStationBaud;
        // A port that cannot be opened is skipped without the settle and retry waits, so it costs
        // just the 200 ms step pause.
        if (!port->open(common::comDevicePath(general, n, dataFolder), settings))
            continue;
        // The station gets two chances: a probe 200 ms after opening and, if that stays silent,
        // another after 400 ms more. When the host is ending, wait returns false and the && keeps
        // the probe from running.
        bool there = wait(kSettleMs) && flasher::probeStation(*port, clock, int(kSettleMs));
        if (!there && wait(kSecondTryPauseMs))
            there = flasher::probeStation(*port, clock, int(kSettleMs));
        port->close();
        // The host may have begun ending during a probe that succeeded; the port is then not
        // accepted.
        if (there && !host.ending())
            found = n;
    }
    // Runs the bar on to its end with the result as text. Found on Com 3, it shows steps 3 to 8,
    // six steps of 400 ms or 2.4 s in all. The wait(0) adds no pause and is there for its check of
    // ending.
    if (found != 0)
        for (int step = found; step <= kSearchPorts && wait(0); ++step) {
            host.searchStep(step, "ORBA gefunden auf Com " + std::to_string(found));
            clock.sleepMs(kFoundStepMs);
        }
    host.searchClosed();
    // Ending overrides a port already found, since the host can be asked to end while the result
    // is being shown.
    return host.ending() ? 0 : found;
}

void runLinkConfigMain(const LinkConfigSetup &setup, platform::Clock &clock, LinkConfigHost &host)
{
    const LatencyResult latency = setFtdiLatencyTimer(setup.sysRoot);
    // Without the USB adapter's driver no latency timer can be set, but the station may still
    // answer on a serial port of another kind: the search goes on after the message.
    if (latency.outcome == LatencyOutcome::NoDriver)
        host.showMessage({ "Fehler", "Der USB-Treiber konnte nicht gefunden werden!    ", Icon::Warning });
    else if (latency.outcome != LatencyOutcome::Set)
        host.showMessage(latencyMessage(latency));

    if (!host.askYesNo({ kTitle, kSearchQuestion, Icon::Question }))
        return;
    // Read outside the loop, so a repeated search uses the same device map as the first.
    SetupFiles files = readSetupFiles(setup.dataFolder, setup.defaultPositionsPath, setup.screen);
    for (;;) {
        const int port = probeStationPorts(files.general, setup.dataFolder, setup.ports, clock, host);
        // This must come before the test for 0: an ending search also returns 0 and would
        // otherwise lead to the question whether to search again.
        if (host.ending())
            return;
        if (port == 0) {
            if (!host.askYesNo({ kTitle, kNotFoundQuestion, Icon::Error }))
                return;
            continue;
        }
        // Changes only the copy in memory; if the operator then says No, the files stay as they
        // were.
        applyStationPort(files, port);
        std::string text = "Die Suche nach einer funktionierende ORBA wurde erfolgreich         \n"
                           "abgeschlossen. \n\n"
                           "      Verwendeter Com-Port:  Com "
            + std::to_string(port) + "\n\n";
        // Without general preferences in the data folder there is no system to configure: the port
        // is reported, and none of the three files is written, not even the bus monitor's or the
        // updater's.
        if (!files.generalFound) {
            host.showMessage({ kTitle,
                text
                    + "Leider wurde KALVORA Vanto V4 nicht gefunden und kann        \n"
                      "somit auch nicht entsprechend konfiguriert werden!         \n\n",
                Icon::Information });
            return;
        }
        if (host.askYesNo(
                { kTitle, text + "Soll KALVORA Vanto entsprechend konfiguriert werden?. \n\n", Icon::Question })) {
            std::vector<std::string> errors = writeSetupFiles(files, setup.dataFolder, setup.screen);
            // One failed file does not stop the others from being written, so there can be several
            // texts; they are shown together, one to a line.
            if (!errors.empty()) {
                std::string all;
                for (const std::string &e : errors)
                    all += e + "\n";
                host.showMessage({ "Fehler", all, Icon::Error });
            }
        }
        return;
    }
}

} // namespace linkconfig
