/*
 * Answers fixed questions about interfaces and decoder addresses, formats bus trace lines, and
 * keeps a number telling which source is writing on the current thread. WriteSourceScope sets that
 * number for as long as it lives; it is the only state here that changes. The address checks build
 * on highestDecoderAddress, and the trace lines on traceLinePrefix.
 */
#include "buslink/BusTables.h"
#include "buslink/LinkTypes.h"

#include "common/Bits.h"

#include <ctime>

namespace buslink {

namespace {
// One value per thread, so a scope opened on one thread never labels the writes of another.
thread_local int t_writeSource = 0;
}

WriteSourceScope::WriteSourceScope(int source) : m_previous(t_writeSource)
{
    t_writeSource = source;
}

// Puts back the outer scope's source rather than 0, so scopes can nest; they must end in reverse
// order on the thread that opened them.
WriteSourceScope::~WriteSourceScope()
{
    t_writeSource = m_previous;
}

int WriteSourceScope::current()
{
    return t_writeSource;
}

std::string traceLinePrefix(int64_t tick, const std::string &timeOfDay)
{
    // Tick 1234 at 12:00:00 gives "00001234 - 12:00:00". Negative ticks count as 0, and a tick of
    // more than eight digits keeps its full length.
    std::string t = std::to_string(tick < 0 ? 0 : tick);
    if (t.size() < 8)
        t.insert(0, 8 - t.size(), '0');
    return t + " - " + timeOfDay;
}

std::string formatBusTraceLine(int64_t tick, const std::string &timeOfDay, const char *direction, int port,
                               int line, int address, int value, const std::string &suffix)
{
    std::string adr = std::to_string(address);
    if (adr.size() < 3)
        adr.insert(0, 3 - adr.size(), '0');
    return traceLinePrefix(tick, timeOfDay) + direction + std::to_string(port) + ", Bus: " + std::to_string(line)
        + ", Adr: " + adr + ", Daten: " + common::bitDigits(unsigned(value), 8) + suffix;
}

std::string localTimeOfDay()
{
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    return buf;
}

const std::array<InterfaceType, 7> &interfaceTypes()
{
    static const std::array<InterfaceType, 7> rows = {{
        {"NORVAK Tesmar III", {230400, 115200, 57600, 38400}, InterfaceKind::SxTwoByteFast},
        {"NORVAK Tesmar II", {57600, 38400, 19200}, InterfaceKind::SxTwoByte},
        {"NORVAK Tesmar", {19200, 9600}, InterfaceKind::SxTwoByte},
        {"M\xC3\x9CT MC2004", {38400, 19200}, InterfaceKind::Mc2004},
        {"Rautenhaus SLX852", {57600, 38400, 19200}, InterfaceKind::Slx852},
        {"Standard (66842, 66824, SLX825)", {57600, 38400, 19200, 9600}, InterfaceKind::SxTwoByte},
        {"ORBA", {230400}, InterfaceKind::Station},
    }};
    return rows;
}

// Not reversible: 2 and 3 both give 1, 7 and 8 both give 2. An unlisted format gives 0.
uint8_t MapDecoderFormatToSlotFormat(uint8_t decoderFormat)
{
    switch (decoderFormat) {
    case 1: return 4;
    case 2: return 1;
    case 3: return 1;
    case 4: return 5;
    case 5: return 3;
    case 6: return 7;
    case 7: return 2;
    case 8: return 2;
    default: return 0;
    }
}

// The 0 for an unknown format makes decoderAddressInRange refuse every address, since none is both
// at least 1 and at most 0.
int highestDecoderAddress(int decoderFormat)
{
    switch (decoderFormat) {
    case 2: case 3: case 4: return 127;      // DCC short
    case 7: case 8: return 255;              // Motorola
    case 1: case 5: case 6: case 9: case 10: return 9999;   // SX2, DCC long, MFX
    default: return 0;
    }
}

bool decoderAddressInRange(int decoderFormat, int address)
{
    return address >= 1 && address <= highestDecoderAddress(decoderFormat);
}

bool sxLocoAddressInRange(int address)
{
    return address >= 1 && address <= 111;
}

} // namespace buslink
