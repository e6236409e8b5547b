/*
 * Runs the serial dialogues with the station, from single boot loader commands to whole firmware
 * transfers. Each run opens the port anew, lets it rest and empties its input, then sends a
 * request and waits a limited time for the answer before the next one. The station is programmed
 * page by page through its boot loader, while the other devices are reached through the station in
 * normal operation, which passes the pages on. The shared stop flag shortens the waits through
 * StationLink, and a wait that was stopped mostly ends without an error message.
 */
#include "flasher/Programmer.h"

#include "common/Val.h"

#include <cstdio>

namespace flasher
{

namespace
{

constexpr uint8_t kPageAddressCommand = 'U';
constexpr uint8_t kResetCommand = 'R';
constexpr uint8_t kVersionCommand = 'V';
constexpr int kVersionAnswerBytes = 10;
constexpr int64_t kAddressAckMs = 2000;
constexpr int64_t kPageReadyMs = 4000;
constexpr int64_t kBootAnswerMs = 1000;
constexpr int64_t kPortRestMs = 500;
constexpr int64_t kAfterRunMs = 200;

constexpr int kStatusAddress = 109;
constexpr int kUpdateStateAddress = 110;
constexpr int64_t kRelayAnswerMs = 1000;
constexpr int64_t kRelayReadyMs = 3000;
constexpr int64_t kPageFirstAnswerMs = 3000;
constexpr int64_t kPageSecondAnswerMs = 1000;
constexpr int64_t kPowerOffRestMs = 300;

const char *const kLed5Hint
    = "Ist der richtige COM-Port ausgewählt und ist     \ndie ORBA im Programmier-Modus? (LED5)\n";

Message error(const std::string &text)
{
    return { "ERROR", text, Icon::Error };
}

std::string hex2(int v)
{
    // The mask keeps the value to two digits, so text and terminating zero fit the buffer; hex4
    // does the same for four digits.
    char b[4];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

std::string hex4(int v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
    return b;
}

std::string pleaseLoadText(Device device)
{
    switch (device) {
    case Device::Station:
        return "Bitte zuerst eine ORBA Hex-Update-Datei       \nsuchen oder vom Internet laden!    \n";
    case Device::Tobrin:
        return "Bitte zuerst eine TOBRIN Hex-Update-Datei       \nsuchen oder vom Internet laden!    \n";
    case Device::Kirab:
        return "Bitte zuerst eine KIRAB-Box Hex-Update-Datei        \nsuchen oder vom Internet laden!    \n";
    }
    return {};
}

std::string updateModePrompt(Device device)
{
    if (device == Device::Kirab)
        return "Zum Update die KIRAB-Box bitte in den Update-Modus bringen\n"
               "und dann hier mit 'Ja' den Update-Vorgang aktivieren oder 'Nein' zum\n"
               "Abbrechen des Update Vorgangs anklicken.\n\n";
    return "HINWEIS: Es muss sichergestellt sein, dass während des Updates kein anderes SX-Gerät            \n"
           "(Fahrregler, Belegtmelder usw.) an der ORBA Zentrale angeschlossen ist!!\n\n"
           "Zum Update die TOBRIN bitte in den Update-Modus bringen und dann hier mit 'Ja'\n"
           "den Update-Vorgang aktivieren oder 'Nein' zum Abbrechen des Update Vorgangs anklicken.\n\n"
           "WARNUNG: Es kann keine Garantie übernommen werden, dass dieser Vorgang auch erfolg-\n"
           "reich durchgeführt werden kann. Es darf auf keinen Fall die Stromversorgung während des \n"
           "Updates ausgeschaltet werden\n\n"
           "Für den Fall, dass der Update schiefgeht und die TOBRIN nur das Warndreieck\n"
           "anzeigt, diese von der ORBA trennen, den Update neu starten, und bei erscheinen dieser\n"
           "Meldung die TOBRIN wieder anstecken und hier auf 'Ja' klicken. Für den seltenen\n"
           "Fall dass dies nicht funktioniert, muss die TOBRIN zu NORVAK zur Neuprogrammierung          \n"
           "geschickt werden.\n\n";
}

// The request is three bytes long and the callers expect a single byte in return. Address 110
// gives 0x00, 0x6E, 0x00.
std::vector<uint8_t> busRead(int address)
{
    return { 0x00, uint8_t(address), 0x00 };
}

} // namespace

// The clock, the host and the stop flag are held by reference and must outlive this object.
Programmer::Programmer(
    platform::Clock &clock, PortFactory ports, DeviceMap devices, FlasherHost &host, const std::atomic<bool> &stop)
    : m_clock(clock)
    , m_ports(std::move(ports))
    , m_devices(std::move(devices))
    , m_host(host)
    , m_stop(stop)
{
}

// Returns a port that is ready for a first command, or null after the operator has been told why.
std::unique_ptr<platform::SerialPort> Programmer::openStationPort(int port)
{
    if (port < 1 || port > kMaxComPort) {
        m_host.showMessage(error("Falscher COM-Port!      \n"));
        return nullptr;
    }
    auto serial = m_ports();
    platform::SerialSettings settings;
    settings.baud = kStationBaud;
    settings.rtsOn = true;
    const std::string device = m_devices(port);
    // A failure shows two messages in turn, first the settings and the device path, then the plain
    // port number.
    if (!serial->open(device, settings)) {
        m_host.showMessage(
            { "FEHLER", "ComPort " + stationPortText(port) + " (" + device + ")  Fehler!     \n", Icon::Error });
        m_host.showMessage(error("COM-Port " + std::to_string(port) + " kann nicht geöffnet werden!    \n"));
        return nullptr;
    }
    // The rest comes before the discard, so bytes that arrive while the port settles are thrown
    // away too and can't pass for the answer to the first command.
    m_clock.sleepMs(kPortRestMs);
    StationLink(*serial, m_clock).discardInput();
    return serial;
}

void Programmer::programDevice(Device device, const DeviceImage &image, int port, bool skipEmptyPages)
{
    // Checked before the port is opened, so a missing image causes no traffic.
    if (!image.loaded) {
        m_host.showMessage({ "UPDATE", pleaseLoadText(device), Icon::Warning });
        return;
    }
    auto serial = openStationPort(port);
    if (!serial)
        return;
    m_host.setProgress(device, 0);
    // The skip option reaches the station alone; the relay sends every page.
    const bool done = device == Device::Station ? programStation(*serial, image, skipEmptyPages)
                                                : relayDevice(*serial, device, image);
    serial->close();
    m_clock.sleepMs(kAfterRunMs);
    // A finished run leaves its bar full; one that stopped goes back to 0.
    if (!done)
        m_host.setProgress(device, 0);
}

// Each page is a dialogue of four steps: 'U' with the address, the answer 'u', the page's bytes,
// and 'f' once the page is written. The first missing or wrong answer ends the run, and pages sent
// before it are not taken back.
bool Programmer::programStation(platform::SerialPort &port, const DeviceImage &image, bool skipEmptyPages)
{
    StationLink link(port, m_clock, &m_stop);
    const bool details = m_host.detailsOpen();
    if (details)
        m_host.clearDetails();
    int address = 0;
    int progress = 0;
    // highestAddress is one past the last byte, so a single byte at address 0 still sends one full
    // page, and an image without data sends none.
    while (address < image.highestAddress) {
        if (link.stopped())
            return false;
        if (skipEmptyPages) {
            // A run of empty pages is passed in one go, and each one moves the bar as if it had
            // been sent.
            while (address < image.highestAddress && isEmptyPage(image, address)) {
                address += kPageSize;
                m_host.setProgress(Device::Station, ++progress);
            }
            // When the rest of the image is empty there is no page left to send, and the run ends
            // as a success.
            if (address >= image.highestAddress)
                break;
        }
        // Step 2: the page address. A failed send goes straight to the page-ready wait.
        if (link.send({ kPageAddressCommand, uint8_t(address >> 8), uint8_t(address & 0xFF) })) {
            if (!link.waitForInput(1, kAddressAckMs)) {
                if (!link.stopped())
                    m_host.showMessage(
                        error(std::string("Die Adressbestätigung ist nicht angekommen!    \n\n") + kLed5Hint));
                return false;
            }
            if (link.readByte() != 'u') {
                m_host.showMessage(
                    error(std::string("Es kommt keine richtige Antwort von der ORBA!    \n\n") + kLed5Hint));
                return false;
            }
            std::vector<uint8_t> page(image.bytes.begin() + address, image.bytes.begin() + address + kPageSize);
            // The details view is asked about again for each page, so a view opened during the run
            // gets the dump from then on. A failed send of the page is left to the page-ready wait
            // below.
            if (link.send(page) && m_host.detailsOpen()) {
                std::string dump;
                for (int row = 0; row < kPageSize; row += 16) {
                    dump += hex4(address + row) + ": ";
                    for (int i = 0; i < 16; ++i)
                        dump += hex2(page[size_t(row + i)]);
                    dump += "\n";
                }
                dump += "--------------------------------------\n";
                m_host.appendDetails(dump);
            }
            // The address moves on before the page is confirmed, which is harmless because a
            // missing 'f' leaves the function.
            address += kPageSize;
            m_host.setProgress(Device::Station, ++progress);
        }
        // Step 5: the page is written.
        if (!link.waitForInput(1, kPageReadyMs)) {
            if (!link.stopped())
                m_host.showMessage(error("Die Page-Ready-Bestätigung ist nicht angekommen!      \n"));
            return false;
        }
        if (link.readByte() != 'f') {
            m_host.showMessage(error("Fehlerhafte Antwort von der ORBA     \n"));
            return false;
        }
    }
    // Fills the bar completely, since the count of pages can be one below the maximum.
    m_host.setProgress(Device::Station, progressMaximum(Device::Station, image));
    m_host.showMessage(
        { "Fertig", "Programmierung durchgeführt.\nZum Starten der ORBA bitte 'ORBA Starten' anklicken      \n",
            Icon::Information });
    return true;
}

// Reads the update state once and returns false if no single byte came in time. On a timeout
// answer keeps its old value, so callers must look at the result first.
bool Programmer::readUpdateState(StationLink &link, int &answer, int64_t waitMs)
{
    // A late answer to an earlier request would make two bytes wait, which waitForExactly takes
    // for no answer.
    link.discardInput();
    link.send(busRead(kUpdateStateAddress));
    if (!link.waitForExactly(1, waitMs))
        return false;
    answer = link.readByte();
    return answer >= 0;
}

// Returns true only when every page was confirmed. The two early exits before step 3 send no end
// command because no relay has been started by then.
bool Programmer::relayDevice(platform::SerialPort &port, Device device, const DeviceImage &image)
{
    StationLink link(port, m_clock, &m_stop);
    const std::string name = deviceName(device);

    // 1. The station must run normally: it answers the status read.
    link.send(busRead(kStatusAddress));
    if (!link.waitForExactly(1, kRelayAnswerMs)) {
        m_host.showMessage({ "UPDATE",
            "Keine Kommunikation mit der \n\nDie ORBA muss dazu im 'Normalbetrieb' sein (LED3 flackert)    \n",
            Icon::Error });
        return false;
    }
    // 2. Track power must be off.
    if (link.readByte() & 0x80) {
        if (!m_host.askYesNo({ "UPDATE",
                "Zentrale Fahrstom ist an!\nZum Update muss Fahrstrom ausgeschaltet werden!   \n", Icon::Question }))
            return false;
        // The result of switching off isn't read back; the pause gives the station time before the
        // relay starts.
        link.send({ 0x00, 0xFF, 0x00 });
        m_clock.sleepMs(kPowerOffRestMs);
    }

    // 3. Start the relay.
    link.discardInput();
    const std::vector<uint8_t> start = device == Device::Tobrin ? std::vector<uint8_t> { 0x7D, 0x83, 0x0A, 0x00 }
                                                                : std::vector<uint8_t> { 0x7D, 0x61, 0x14, 0x00 };
    link.send(start);
    bool allConfirmed = false;
    bool locked = false;
    // The steps run in a lambda called on the spot: each return inside leaves just the lambda, so
    // the unlocking and the end command below are reached on every path.
    [&] {
        if (!link.waitForExactly(1, kRelayAnswerMs)) {
            if (!link.stopped())
                m_host.showMessage(
                    { "TIMEOUT-FEHLER", "Programmierung kann nicht durchgeführt werden  (2)  \n", Icon::Error });
            return;
        }
        const int accepted = link.readByte();
        // 0 means the relay was accepted; another value ends the run and is shown to the operator.
        if (accepted != 0) {
            m_host.showMessage({ "FEHLER",
                "Programmierung kann nicht durchgeführt werden  (3)  \nErhalten von ORBA: " + std::to_string(accepted)
                    + "\n",
                Icon::Error });
            return;
        }
        // 4. Wait for the relay to be ready (bits 7 and 6). Wrong answers are read again at
        // once; after 3 s without the right one the operator may repeat or abandon.
        for (;;) {
            // The time limit starts anew on each repeat by the operator.
            int64_t end = m_clock.nowMs() + kRelayReadyMs;
            int state = 0;
            bool ready = false;
            while (!link.stopped() && m_clock.nowMs() < end) {
                // The read gets just the time that is left: after 2400 of the 3000 ms it waits at
                // most 600 ms. For a single byte, at least 0xC0 is the same as bits 7 and 6 both
                // set; 0xBF fails.
                if (readUpdateState(link, state, end - m_clock.nowMs()) && state >= 0xC0) {
                    ready = true;
                    break;
                }
            }
            if (ready)
                break;
            // The stop flag is tested first, so a stopped run doesn't ask the operator whether to
            // repeat.
            if (link.stopped()
                || !m_host.askRetry(
                    { "FEHLER", "Programmierung kann nicht durchgeführt werden  (4)     \n", Icon::Error }))
                return;
        }
        // 5. The operator puts the device into its update mode.
        if (!m_host.askYesNo({ device == Device::Tobrin ? "TOBRIN Update" : "KIRAB-Box Update",
                updateModePrompt(device), Icon::Question }))
            return;
        // 6. The device must report its update mode (bits 7, 6 and 5).
        int state = 0;
        // Just a missing answer is repeated here. A state that did arrive leaves the loop and is
        // judged once, below.
        while (!readUpdateState(link, state, kRelayAnswerMs)) {
            if (link.stopped()
                || !m_host.askRetry({ "TIMEOUT-FEHLER",
                    "Programmierung kann nicht durchgeführt werden  (4)  (read 110)     \n", Icon::Error }))
                return;
        }
        // Bits 7, 6 and 5 are all set from 0xE0 upwards, so 0xDF, with bit 5 clear, is refused.
        if (state < 0xE0) {
            m_host.showMessage({ "FEHLER", "Es befindet sich keine " + name + " im Update-Modus!    \n", Icon::Error });
            return;
        }
        // 7. Every page, page 0 included, each confirmed by 0x00 and then 0x80.
        m_host.lockControls(true);
        // Remembered so that the controls are released below only if they were locked here; the
        // earlier exits never locked them.
        locked = true;
        // The bound is inclusive because kRelayLastPageOffset is the start of the last page, not
        // the end of the image.
        for (int offset = 0; offset <= kRelayLastPageOffset; offset += kPageSize) {
            m_host.setProgress(device, offset / kPageSize);
            // A page travels as one block, the byte 0x7E followed by the kPageSize bytes of the
            // image.
            std::vector<uint8_t> page { 0x7E };
            page.insert(page.end(), image.bytes.begin() + offset, image.bytes.begin() + offset + kPageSize);
            link.send(page);
            // The chain stops at the first check that fails, and its number appears in the
            // message: 5 and 7 stand for an answer that didn't come, 6 and 8 for a wrong one. The
            // page's offset follows the number.
            int fault = 0;
            if (!link.waitForExactly(1, kPageFirstAnswerMs))
                fault = 5;
            else if (link.readByte() != 0x00)
                fault = 6;
            else if (!link.waitForExactly(1, kPageSecondAnswerMs))
                fault = 7;
            else if (link.readByte() != 0x80)
                fault = 8;
            if (fault != 0) {
                if (!link.stopped())
                    m_host.showMessage({ "FEHLER",
                        "Programmierung kann nicht durchgeführt werden  (" + std::to_string(fault) + ")  "
                            + std::to_string(offset) + "\n",
                        Icon::Error });
                // The relay isn't resumed at this page; a new run starts again at page 0.
                return;
            }
        }
        // Reached only when the loop has gone through all pages, so it decides between the success
        // message and a silent end.
        allConfirmed = true;
    }();
    // 8. The relay always ends, whatever happened after its start.
    if (locked)
        m_host.lockControls(false);
    // Also sent after a stop, because send is called without asking the stop flag. The pause after
    // it passes before programDevice closes the port.
    link.send({ 0x7D, 0x00, 0x00, 0x00 });
    m_clock.sleepMs(kAfterRunMs);
    if (allConfirmed) {
        m_host.setProgress(device, progressMaximum(device, image));
        m_host.showMessage({ "UPDATE", name + " Update beendet.    \n", Icon::Information });
    }
    return allConfirmed;
}

void Programmer::startStationFirmware(int port)
{
    auto serial = openStationPort(port);
    if (!serial)
        return;
    StationLink link(*serial, m_clock, &m_stop);
    // The boot loader confirms the reset with a lower-case 'r', as it answers 'U' with 'u' and 'V'
    // with 'v'.
    link.send({ kResetCommand });
    if (link.waitForInput(1, kBootAnswerMs)) {
        if (link.readByte() == 'r')
            m_host.showMessage({ "OK", "ORBA Reset durchgeführt.    \n", Icon::Information });
    } else if (!link.stopped()) {
        m_host.showMessage(error(std::string("Es kommt keine richtige Antwort von der ORBA!    \n\n") + kLed5Hint));
    }
    serial->close();
}

void Programmer::queryBootloaderVersion(int port)
{
    auto serial = openStationPort(port);
    if (!serial)
        return;
    StationLink link(*serial, m_clock, &m_stop);
    link.send({ kVersionCommand });
    // Waits for the full answer of ten bytes; fewer within the second count as no answer.
    if (link.waitForInput(kVersionAnswerBytes, kBootAnswerMs)) {
        std::vector<uint8_t> v = link.readBytes(kVersionAnswerBytes);
        // Both versions have their main number at the higher index: v[8] stands before the dot and
        // v[7] after it, likewise v[2] and v[1] for the boot loader.
        if (v.size() == size_t(kVersionAnswerBytes) && v[0] == 'v') {
            m_host.showMessage({ "INFO",
                "Programm-Version:    \t" + std::to_string(v[8]) + "." + common::zeroPadded(v[7], 2) + "\n"
                    + "BootLoader-Version:  \t" + std::to_string(v[2]) + "." + common::zeroPadded(v[1], 2)
                    + "         \n\n" + "Hersteller:          \t\t " + common::zeroPadded(v[3], 3) + "\n"
                    + "Modul-Typ:           \t\t " + common::zeroPadded(v[5], 3) + "\n\n" + "Anzal Programm-Pages:\t"
                    + std::to_string(v[9]) + "\n",
                Icon::Information });
        }
    } else if (!link.stopped()) {
        m_host.showMessage(error(std::string("Die Versionsdaten sind nicht angekommen!    \n\n") + kLed5Hint));
    }
    serial->close();
}

std::array<bool, kMaxComPort + 1> Programmer::existingPorts()
{
    // The braces set every entry to false. The array has one entry more than there are ports, so
    // the COM number is the index.
    std::array<bool, kMaxComPort + 1> exists {};
    for (int n = 1; n <= kMaxComPort; ++n) {
        // Each number gets its own port object from the factory, so no open state carries over
        // from one to the next.
        auto serial = m_ports();
        exists[size_t(n)] = comPortExists(*serial, m_devices(n));
    }
    return exists;
}

int Programmer::findStationPort(std::array<bool, kMaxComPort + 1> &exists)
{
    // Refreshed before the search, so the caller gets the current list even when no station is
    // found.
    exists = existingPorts();
    // The ports are tried in rising order and the first station found wins. The stop flag is
    // looked at between ports, not during a probe.
    for (int n = 1; n <= kMaxComPort && !m_stop.load(); ++n) {
        if (!exists[size_t(n)])
            continue;
        auto serial = m_ports();
        platform::SerialSettings settings;
        settings.baud = kStationBaud;
        // A port that could be opened a moment ago may be taken by now; it is passed over without
        // a message.
        if (!serial->open(m_devices(n), settings))
            continue;
        const bool found = probeStation(*serial, m_clock, 0);
        // Closed before the message is shown, so the port is free again while the operator reads
        // it.
        serial->close();
        if (found) {
            m_host.showMessage({ "ORBA ComPort suchen",
                "ORBA Zentrale an ComPort " + std::to_string(n) + " gefunden!    ", Icon::Information });
            return n;
        }
    }
    // After a stop the search isn't complete, so 0 is returned without claiming that no station
    // exists.
    if (!m_stop.load())
        m_host.showMessage(
            { "ORBA ComPort suchen", "Keine Verbindung zur ORBA Zentrale gefunden!    ", Icon::Information });
    return 0;
}

} // namespace flasher
