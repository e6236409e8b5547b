#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"
#include "common/PrefFile.h"
#include "common/WindowGeometry.h"

#include <array>
#include <cstdint>
#include <string>

namespace common
{

// The general preference file that every program shares.
inline constexpr std::string_view kGeneralPreferencesFileName = "QX_PREF_Alle_V3.pref";

inline constexpr int kDiagramColourCount = 21; // entries 0..20; 0..14 are stored in "Farben"
inline constexpr int kStoredDiagramColours = 15;
inline constexpr int kBusLineCount = 9; // bus lines 0..8
inline constexpr int kComPortCount = 8; // COM ports 1..8
inline constexpr int kInterfaceTypeRows = 7; // interface-type rows, stored as 0..6
inline constexpr int kMaxBaudChoices = 4; // the longest baud list of an interface type
inline constexpr int kPermittedClientCount = 8;
inline constexpr int kStoredWindowCount = 47; // windows 00..46 are kept in "WinPos"

// Colours are Windows COLORREF values: red in the low byte, blue in the third.
using DiagramColours = std::array<int32_t, kDiagramColourCount>;

// Which COM port a bus line uses.
struct BusLineMapEntry {
    int8_t comPort = 0; // 1..8, 0 = none
    int8_t enabled = 0;
    int8_t sxBus = 0; // 0 or 1: the bus of a two-bus interface
};

// One COM port's set-up. The exists flag and port string are the port probe's, not stored.
struct ComPortInfo {
    int32_t baudChoice = 0; // index into the interface type's baud list
    int8_t interfaceRow = 0; // 0..6
    int8_t used = 1;
    int8_t exists = 0;
    std::string portString;
    std::string device; // the device path this port number opens
};

// A network client the server accepts.
struct PermittedClient {
    int8_t active = 0;
    std::string name;
};

// How "AutoLoadBWS" and "AutoLoadFP3" keep a chosen file: relative to the data folder when
// it lies inside it (so a moved or restored folder still finds it), else the full path.
std::string pathForPreferences(const std::string &dataFolder, const std::string &path);
// The other way: a path as "AutoLoadBWS" or "AutoLoadFP3" keep it, resolved against the data
// folder (a relative path names a file inside it, whatever the working folder is; either
// separator is accepted). An absolute path and an empty one stay as they are.
std::string storedPathInFolder(const std::string &dataFolder, const std::string &stored);
// The size of the file a stored path names (resolved as above), -1 when it is no regular file.
int64_t storedFileSize(const std::string &dataFolder, const std::string &stored);

// The device COM n opens unless the preferences name another: /dev/ttyUSB{n-1}.
std::string defaultComDeviceOf(int comNumber);

// Every setting of the general preference file. A default-constructed record holds every
// key's default (the server and client ports 6666), which a file then overrides.
struct GeneralPreferences {
    GeneralPreferences();

    // group Autostart
    int8_t autoLoadGP = 0;
    int8_t autoLoadFP = 0;
    int8_t autoLoadDo = 0;
    int8_t autoLoadZe = 0;
    std::string autoLoadBWS;
    std::string autoLoadFP3;
    int8_t autoLoadBld = 1;
    // group AutoEnde
    int8_t autoEndeZE = 0;
    // group Farben (entries 0..14), 15..20 belong to the programs
    DiagramColours diagramColours {};
    // group Server
    std::string serverName;
    int32_t serverPort = 0;
    std::array<PermittedClient, kPermittedClientCount> permittedClients {};
    // group Client
    std::string clientName;
    int32_t clientPort = 0;
    // group Block
    int8_t dicke = 7;
    int8_t wDicke = 5;
    int8_t lnAnz = 1;
    int8_t pfeil = 1;
    std::string verz = "1,5";
    // group Weiche
    int8_t zeitSpule = 1;
    int8_t zeitMotor = 3;
    int8_t rmAus = 0;
    int8_t drehen = 0;
    // group Signale
    int8_t sigSchalten = 0;
    float sigZeit = 0.0f;
    // group Taster
    int32_t tasterEin = 255;
    int32_t tasterAus = 12632256;
    int8_t tasterSize = 10;
    // group LED
    int32_t ledEin = 4210943;
    int32_t ledAus = 128;
    // group Text
    int32_t textFarbe = 0;
    std::string textFont = "Arial";
    float textGroesse = 10.0f;
    int32_t textStyle = 0;
    float textWeight = 400.0f;
    // group Bus2Com, indexed by bus line 0..8
    std::array<BusLineMapEntry, kBusLineCount> busLineMap {};
    // group ComPorts, indexed by COM port - 1
    std::array<ComPortInfo, kComPortCount> comPorts {};
    // group Lupe
    int16_t sequenz = 1;
    // group FS-Maus
    int8_t fsMausStrg = 0;
    int8_t fsMausZeit = 10;
    // group WinPos (windows 00..46) and the default positions
    WindowGeometryTable windows;
    // A fifth key per window, "WPos" + nn + "M" (default 0), that the interface set-up
    // carries through; read and written only while keepWindowM is set (by the set-up, or
    // by reading a file that holds such a key).
    bool keepWindowM = false;
    std::array<int32_t, kStoredWindowCount> windowM {};
    // group TimerJustage
    int32_t fTimer = 0;
    int32_t sTimer = 0;
    int32_t mTimer = 0;
    int32_t lDelay = 0;

    // Not stored: whether the file was found at the last load, and the COM port of
    // bus line 0 as taken after group Bus2Com was read.
    int8_t generalPrefsFound = 0;
    int8_t locoLinePort = 0;

    // COM port n (1..8), or nullptr outside that range.
    ComPortInfo *comPort(int n) { return n >= 1 && n <= kComPortCount ? &comPorts[size_t(n - 1)] : nullptr; }
    const ComPortInfo *comPort(int n) const
    {
        return n >= 1 && n <= kComPortCount ? &comPorts[size_t(n - 1)] : nullptr;
    }
};

// The device path COM n opens: the preferences' device of ports 1..8, otherwise
// /dev/ttyUSB{n-1}; a relative path is taken from the data folder.
std::string comDevicePath(const GeneralPreferences &prefs, int comNumber, const std::string &dataFolder);
// The same for a device as the device window names it (empty: the default device).
std::string comDevicePath(const std::string &device, int comNumber, const std::string &dataFolder);

// The default of each stored diagram colour, by index 0..14.
extern const std::array<int32_t, kStoredDiagramColours> kDefaultDiagramColours;

// Reads the preference groups out of a parsed file into prefs, key by key with the
// defaults for missing keys, and applies the window checks against the screen. Values
// that would be used as an index (COM port, interface row, baud choice) or that do not
// fit their field are logged and replaced by the key's default.
void readGeneralPreferences(
    PrefFile &file, GeneralPreferences &prefs, const ScreenRect &screen, LogSink &log = NullLog::instance());
// Writes every group and key in the file's order; the window positions are first
// clamped to the screen, and the clamped values stay in prefs.
PrefWriter writeGeneralPreferences(GeneralPreferences &prefs, const ScreenRect &screen);

// Loads the file at path. A missing or unreadable file reads nothing: every setting keeps
// its value and generalPrefsFound becomes 0 (an unreadable file is logged). Returns
// generalPrefsFound != 0.
bool LoadGeneralPreferences(
    GeneralPreferences &prefs, const std::string &path, const ScreenRect &screen, LogSink &log = NullLog::instance());
// Writes the file anew from prefs (window positions clamped). A failed write leaves the
// old file as it was and comes back with its error text.
WriteResult SaveGeneralPreferences(GeneralPreferences &prefs, const std::string &path, const ScreenRect &screen);

} // namespace common
