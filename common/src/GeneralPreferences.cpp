/*
 * Holds the general preferences' key table and everything that moves it between memory and file.
 * bindAll walks all groups and keys once, and the Binder passed to it decides what happens:
 * Defaulter fills in defaults for the constructor, Reader takes checked values from a PrefFile,
 * Writer builds the text to be saved. Loading fills an object that already has its defaults, and
 * saving writes every group. The path helpers at the top turn file and device names into stored or
 * usable form relative to the data folder.
 */
#include "common/GeneralPreferences.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace common
{

// Ordered by table index, not by the order of the keys in the file; kColourKeys links the two.
const std::array<int32_t, kStoredDiagramColours> kDefaultDiagramColours = {
    12632256,
    0,
    15597568,
    255,
    65535,
    15204302,
    16777088,
    9474192,
    14483455,
    16776669,
    255,
    12632256,
    0,
    0,
    9474192,
};

// Gives a path relative to the data folder when the file lies inside it, otherwise the absolute
// one. With the folder /d, /d/a/b.txt becomes a/b.txt while /e/x stays /e/x. Both sides are made
// canonical first, so links and ".." do not spoil the comparison.
std::string pathForPreferences(const std::string &dataFolder, const std::string &path)
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(dataFolder, ec);
    // If either path cannot be resolved, the caller gets its text back unchanged.
    if (ec)
        return path;
    const std::filesystem::path file = std::filesystem::weakly_canonical(path, ec);
    if (ec)
        return path;
    const std::filesystem::path relative = file.lexically_relative(folder);
    // A leading ".." means outside the folder, "." is the folder itself, and an empty result means
    // that no relative path exists.
    const bool inside = !relative.empty() && *relative.begin() != ".." && relative != ".";
    return inside ? relative.generic_string() : file.generic_string();
}

std::string storedPathInFolder(const std::string &dataFolder, const std::string &stored)
{
    // Joined to the folder, an empty name would turn into the folder's own path, so it stays
    // empty.
    if (stored.empty())
        return stored;
    std::string path = stored;
    // Backslashes are turned before the absolute test and the join, so that "sub\a.txt" with the
    // folder /d ends as /d/sub/a.txt.
    for (char &c : path)
        if (c == '\\')
            c = '/';
    if (std::filesystem::path(path).is_absolute() || dataFolder.empty())
        return path;
    return (std::filesystem::path(dataFolder) / path).lexically_normal().string();
}

int64_t storedFileSize(const std::string &dataFolder, const std::string &stored)
{
    const std::string path = storedPathInFolder(dataFolder, stored);
    std::error_code ec;
    // Anything but a regular file counts as absent, folders included. The result -1 is thus
    // distinct from 0, which is an empty file.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return -1;
    const auto size = std::filesystem::file_size(path, ec);
    // The size query can still fail after the check, for instance when the file has just been
    // deleted.
    return ec ? -1 : int64_t(size);
}

std::string defaultComDeviceOf(int comNumber)
{
    // Port numbers count from 1 and devices from 0: port 1 is /dev/ttyUSB0.
    return "/dev/ttyUSB" + std::to_string(comNumber - 1);
}

std::string comDevicePath(const GeneralPreferences &prefs, int comNumber, const std::string &dataFolder)
{
    const ComPortInfo *info = prefs.comPort(comNumber);
    // A port number without an entry is treated like one without a device name, so both end at the
    // default device.
    return comDevicePath(info ? info->device : std::string(), comNumber, dataFolder);
}

std::string comDevicePath(const std::string &named, int comNumber, const std::string &dataFolder)
{
    std::string device = !named.empty() ? named : defaultComDeviceOf(comNumber);
    // Only names without a leading slash are placed in the data folder; the default device is
    // absolute and passes through.
    if (!device.empty() && device[0] != '/')
        device = dataFolder + "/" + device;
    return device;
}

namespace
{

// The "Farben" keys in the order they stand in the file, with their table index.
struct ColourKey {
    const char *key;
    // Index into both diagramColours and kDefaultDiagramColours.
    int index;
};
// The row order fixes the order of the keys in a saved file. It differs from the index order:
// "BlockOAdr" has index 7 but comes before "Weiche" with 4.
constexpr ColourKey kColourKeys[] = {
    { "Hintergrund", 0 },
    { "BlockFrei", 1 },
    { "BlockAngef", 2 },
    { "BlockBel", 3 },
    { "BlockOAdr", 7 },
    { "Weiche", 4 },
    { "WeicheSchalt", 5 },
    { "Trenn", 6 },
    { "Bezeichner", 8 },
    { "BezeichnerDRM", 9 },
    { "BezSchrift", 10 },
    { "VAHintergrund", 11 },
    { "VAText", 12 },
    { "VABezeichner", 13 },
    { "Drehscheibe", 14 },
};

std::string twoDigits(int n)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

// One pass over every group and key in the file's order; the reader and the writer are
// the two sides of it, so they cannot drift apart.
class Binder
{
public:
    virtual ~Binder() = default;
    // Starts a group; false when its keys are to be left alone (a missing group that is
    // read only when present).
    virtual bool group(const char *name, bool onlyWhenPresent) = 0;
    // Called after each group, even when group() returned false.
    virtual void endGroup() = 0;
    // lo and hi are inclusive. These default arguments work only for calls through Binder, since
    // the overrides declare none of their own.
    virtual void int8(const std::string &key, int8_t &v, int8_t def, int64_t lo = INT8_MIN, int64_t hi = INT8_MAX) = 0;
    virtual void int16(const std::string &key, int16_t &v, int16_t def, int64_t lo, int64_t hi) = 0;
    virtual void int32(const std::string &key, int32_t &v, int32_t def, int64_t lo = INT32_MIN, int64_t hi = INT32_MAX)
        = 0;
    // Stored as 1 for any non-zero value.
    virtual void flag01(const std::string &key, int8_t &v) = 0;
    virtual void real(const std::string &key, float &v, float def) = 0;
    // An integer that the file holds as a float.
    virtual void intAsReal(const std::string &key, int32_t &v, int32_t def) = 0;
    // emptyMeansDefault makes a key that is there but empty count as missing when read.
    virtual void text(const std::string &key, std::string &v, const std::string &def, bool emptyMeansDefault = false)
        = 0;
    virtual void window(int n, WindowGeometry &g) = 0;
    // Whether the file being read holds the key (never for a writer).
    virtual bool present(const std::string &) const { return false; }
};

// A key added here gets its default, its reading and its saving in one step. The order of the
// calls is the order of the lines in the saved file, and some later steps depend on values bound
// earlier.
void bindAll(GeneralPreferences &p, Binder &b)
{
    if (b.group("Autostart", false)) {
        b.int8("AutoLoadGP", p.autoLoadGP, 0);
        b.int8("AutoLoadFP", p.autoLoadFP, 0);
        b.int8("AutoLoadDo", p.autoLoadDo, 0);
        b.int8("AutoLoadZe", p.autoLoadZe, 0);
        b.text("AutoLoadBWS", p.autoLoadBWS, "");
        b.text("AutoLoadFP3", p.autoLoadFP3, "");
        b.int8("AutoLoadBld", p.autoLoadBld, 1);
    }
    b.endGroup();
    if (b.group("AutoEnde", false))
        b.int8("AutoEndeZE", p.autoEndeZE, 0);
    b.endGroup();
    if (b.group("Farben", false))
        for (const ColourKey &c : kColourKeys)
            b.int32(c.key, p.diagramColours[size_t(c.index)], kDefaultDiagramColours[size_t(c.index)]);
    b.endGroup();
    // With true, a file that lacks this group leaves the server values as they were before the
    // read. Groups passing false fall back to their defaults instead.
    if (b.group("Server", true)) {
        b.text("Name", p.serverName, "");
        b.int32("Port", p.serverPort, 6666, 0, 65535);
        // Clients count from 1 in the key names and from 0 in the array: ClientName1 belongs to
        // element 0.
        for (int n = 1; n <= kPermittedClientCount; ++n) {
            PermittedClient &c = p.permittedClients[size_t(n - 1)];
            b.text("ClientName" + std::to_string(n), c.name, "");
            b.int8("ClientAktiv" + std::to_string(n), c.active, 0);
        }
    }
    b.endGroup();
    if (b.group("Client", true)) {
        b.text("Name", p.clientName, "");
        b.int32("Port", p.clientPort, 6666, 0, 65535);
    }
    b.endGroup();
    if (b.group("Block", false)) {
        // Dicke has to be bound before WDicke, whose default is two less: a file with Dicke 9 and
        // no WDicke gives 7.
        b.int8("Dicke", p.dicke, 7);
        b.int8("WDicke", p.wDicke, int8_t(p.dicke - 2)); // from the Dicke just read
        b.int8("LNAnz", p.lnAnz, 1);
        b.int8("Pfeil", p.pfeil, 1);
        // Kept as text, decimal comma included; nothing here turns it into a number.
        b.text("Verz", p.verz, "1,5");
    }
    b.endGroup();
    if (b.group("Weiche", false)) {
        b.int8("ZeitSpule", p.zeitSpule, 1);
        b.int8("ZeitMotor", p.zeitMotor, 3);
        b.int8("RMAus", p.rmAus, 0);
        b.int8("Drehen", p.drehen, 0);
    }
    b.endGroup();
    if (b.group("Signale", false)) {
        b.int8("SigSchalten", p.sigSchalten, 0);
        b.real("SigZeit", p.sigZeit, 0.0f);
    }
    b.endGroup();
    if (b.group("Taster", false)) {
        b.int32("Ein", p.tasterEin, 255);
        b.int32("Aus", p.tasterAus, 12632256);
        b.int8("Size", p.tasterSize, 10);
    }
    b.endGroup();
    if (b.group("LED", false)) {
        b.int32("Ein", p.ledEin, 4210943);
        b.int32("Aus", p.ledAus, 128);
    }
    b.endGroup();
    if (b.group("Text", false)) {
        b.int32("Farbe", p.textFarbe, 0);
        b.text("Font", p.textFont, "Arial");
        b.real("Groesse", p.textGroesse, 10.0f);
        b.intAsReal("Style", p.textStyle, 0);
        b.real("Weight", p.textWeight, 400.0f);
    }
    b.endGroup();
    if (b.group("Bus2Com", false)) {
        for (int n = 0; n < kBusLineCount; ++n) {
            BusLineMapEntry &line = p.busLineMap[size_t(n)];
            const std::string bus = "Bus" + std::to_string(n);
            // Lines count from 0 here, unlike ports. The value 0 is allowed besides the port
            // numbers 1 to kComPortCount.
            b.int8(bus + "Com", line.comPort, 0, 0, kComPortCount);
            b.int8(bus + "Akt", line.enabled, 0);
            b.flag01(bus + "SX1", line.sxBus);
        }
    }
    b.endGroup();
    if (b.group("ComPorts", false)) {
        for (int n = 1; n <= kComPortCount; ++n) {
            // comPort can return null, as comDevicePath allows for; the loop therefore keeps n
            // within 1..kComPortCount.
            ComPortInfo &port = *p.comPort(n);
            const std::string key = "ComPort" + twoDigits(n);
            b.int8(key + "used", port.used, 1);
            b.int8(key + "Typ", port.interfaceRow, 0, 0, kInterfaceTypeRows - 1);
            b.int32(key + "Baud", port.baudChoice, 0, 0, kMaxBaudChoices - 1);
            b.text(key + "Device", port.device, defaultComDeviceOf(n), true);
        }
    }
    b.endGroup();
    // Zero and negative values are refused when read and become 1.
    if (b.group("Lupe", false))
        b.int16("Sequenz", p.sequenz, 1, 1, INT16_MAX);
    b.endGroup();
    if (b.group("FS-Maus", false)) {
        b.int8("Strg", p.fsMausStrg, 0);
        b.int8("Zeit", p.fsMausZeit, 10);
    }
    b.endGroup();
    if (b.group("WinPos", false)) {
        // The interface set-up's fifth key per window is carried through by every program
        // that saves this file once the file holds it, so no program drops what another wrote.
        for (int n = 0; n < kStoredWindowCount && !p.keepWindowM; ++n)
            p.keepWindowM = b.present("WPos" + twoDigits(n) + "M");
        // The search above must be over before this loop starts. If the file holds only WPos05M,
        // windows 0 to 4 need their M key handled too, and they come first.
        for (int n = 0; n < kStoredWindowCount; ++n) {
            b.window(n, *p.windows.entry(n));
            if (p.keepWindowM)
                b.int32("WPos" + twoDigits(n) + "M", p.windowM[size_t(n)], 0);
        }
    }
    b.endGroup();
    if (b.group("TimerJustage", false)) {
        b.int32("F-Timer", p.fTimer, 0);
        b.int32("S-Timer", p.sTimer, 0);
        b.int32("M-Timer", p.mTimer, 0);
        b.int32("L-Delay", p.lDelay, 0);
    }
    b.endGroup();
}

// Fills the preferences from a loaded file. A value out of range never stops the read: it is
// logged and replaced by its default. The file and the log are held by reference and must outlive
// the reader.
class Reader final : public Binder
{
public:
    Reader(PrefFile &file, const ScreenRect &screen, LogSink &log)
        : m_file(file)
        , m_screen(screen)
        , m_log(log)
    {
    }

    bool group(const char *name, bool onlyWhenPresent) override
    {
        // Remembered only for the log line in refuse.
        m_group = name;
        // A missing group still selects "nothing", so its keys read their defaults.
        return m_file.selectGroup(name) || !onlyWhenPresent;
    }
    void endGroup() override { }

    void int8(const std::string &key, int8_t &v, int8_t def, int64_t lo, int64_t hi) override
    {
        // The range is checked before the cast. Otherwise 300 would wrap to 44 and look valid.
        v = int8_t(checked(key, m_file.readInteger(key, def), def, lo, hi));
    }
    void int16(const std::string &key, int16_t &v, int16_t def, int64_t lo, int64_t hi) override
    {
        v = int16_t(checked(key, m_file.readInteger(key, def), def, lo, hi));
    }
    void int32(const std::string &key, int32_t &v, int32_t def, int64_t lo, int64_t hi) override
    {
        v = int32_t(checked(key, m_file.readInteger(key, def), def, lo, hi));
    }
    // Any non-zero number counts as set, so there is no range to refuse.
    void flag01(const std::string &key, int8_t &v) override { v = m_file.readInteger(key, 0) != 0 ? 1 : 0; }
    void real(const std::string &key, float &v, float def) override
    {
        double d = m_file.readFloat(key, def);
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused along with values too large for a float.
        if (!(std::fabs(d) <= double(FLT_MAX))) {
            refuse(key, "-" + std::to_string(FLT_MAX), std::to_string(FLT_MAX), formatPrefFloat(def));
            d = def;
        }
        v = float(d);
    }
    void intAsReal(const std::string &key, int32_t &v, int32_t def) override
    {
        double d = m_file.readFloat(key, def);
        // NaN fails this test as well, so lround gets only numbers that fit the target type.
        if (!(d >= double(INT32_MIN) && d <= double(INT32_MAX))) {
            refuse(key, std::to_string(INT32_MIN), std::to_string(INT32_MAX), std::to_string(def));
            d = def;
        }
        // Rounds to the nearest integer, halves away from zero: 2.5 gives 3.
        v = int32_t(std::lround(d));
    }
    void text(const std::string &key, std::string &v, const std::string &def, bool emptyMeansDefault) override
    {
        v = m_file.readText(key, def);
        if (emptyMeansDefault && v.empty())
            v = def;
    }
    // Looks in the group selected last, so it has to be called between group() and the next group.
    bool present(const std::string &key) const override { return m_file.value(key).has_value(); }
    void window(int n, WindowGeometry &g) override
    {
        const std::string key = "WPos" + twoDigits(n);
        // The bounds are spelled out because this call uses Reader's own int32, which has no
        // default arguments.
        int32(key + "X", g.x, g.defaultX, INT32_MIN, INT32_MAX);
        int32(key + "Y", g.y, g.defaultY, INT32_MIN, INT32_MAX);
        int32(key + "B", g.width, g.defaultWidth, INT32_MIN, INT32_MAX);
        int32(key + "H", g.height, g.defaultHeight, INT32_MIN, INT32_MAX);
        // The check needs all four numbers, so it follows the reads; places for which neverStored
        // holds skip it.
        if (!neverStored(g))
            checkWindowOnRead(g, m_screen);
    }

private:
    // Both bounds are valid values. A port of 65535 passes, while 65536 is logged and replaced by
    // 6666.
    int64_t checked(const std::string &key, int64_t v, int64_t def, int64_t lo, int64_t hi)
    {
        if (v >= lo && v <= hi)
            return v;
        refuse(key, std::to_string(lo), std::to_string(hi), std::to_string(def));
        return def;
    }
    void refuse(const std::string &key, const std::string &lo, const std::string &hi, const std::string &def)
    {
        // Quotes the raw text from the file rather than the parsed number, as in "[Server] Port =
        // 70000 is outside 0..65535; 6666 is used".
        m_log.log(m_file.fileName() + ": [" + m_group + "] " + key + " = " + m_file.value(key).value_or("")
            + " is outside " + lo + ".." + hi + "; " + def + " is used");
    }

    PrefFile &m_file;
    ScreenRect m_screen;
    LogSink &m_log;
    std::string m_group;
};

// Collects the file's text in memory; nothing reaches the disk until the PrefWriter is saved.
// Defaults and bounds are ignored, as limits on numbers are applied when reading.
class Writer final : public Binder
{
public:
    explicit Writer(const ScreenRect &screen)
        : m_screen(screen)
    {
    }

    bool group(const char *name, bool) override
    {
        // The presence flag is ignored, so a saved file holds the server and client groups even if
        // the one read before had none.
        m_out.group(name);
        return true;
    }
    // Puts an empty comment line after each group.
    void endGroup() override { m_out.comment(""); }
    void int8(const std::string &key, int8_t &v, int8_t, int64_t, int64_t) override { m_out.writeInteger(key, v); }
    void int16(const std::string &key, int16_t &v, int16_t, int64_t, int64_t) override { m_out.writeInteger(key, v); }
    void int32(const std::string &key, int32_t &v, int32_t, int64_t, int64_t) override { m_out.writeInteger(key, v); }
    void flag01(const std::string &key, int8_t &v) override { m_out.writeInteger(key, v != 0 ? 1 : 0); }
    void real(const std::string &key, float &v, float) override { m_out.writeFloat(key, v); }
    // Has to go through writeFloat, because the reader fetches this key with readFloat.
    void intAsReal(const std::string &key, int32_t &v, int32_t) override { m_out.writeFloat(key, v); }
    void text(const std::string &key, std::string &v, const std::string &, bool) override { m_out.writeText(key, v); }
    void window(int n, WindowGeometry &g) override
    {
        // Runs before the four writes so that the file gets the clamped numbers. g is the
        // preferences' own entry, not a copy made for saving.
        clampWindowOnWrite(g, m_screen);
        const std::string key = "WPos" + twoDigits(n);
        m_out.writeInteger(key + "X", g.x);
        m_out.writeInteger(key + "Y", g.y);
        m_out.writeInteger(key + "B", g.width);
        m_out.writeInteger(key + "H", g.height);
    }

    // Gives access to the text for the heading before bindAll and for the finished result after
    // it.
    PrefWriter &out() { return m_out; }

private:
    ScreenRect m_screen;
    PrefWriter m_out;
};

// Sets every key to its default, the groups read only when present included; window
// places keep what the default-positions file gives them.
class Defaulter final : public Binder
{
public:
    bool group(const char *, bool) override { return true; }
    void endGroup() override { }
    void int8(const std::string &, int8_t &v, int8_t def, int64_t, int64_t) override { v = def; }
    void int16(const std::string &, int16_t &v, int16_t def, int64_t, int64_t) override { v = def; }
    void int32(const std::string &, int32_t &v, int32_t def, int64_t, int64_t) override { v = def; }
    // The same 0 that the reader uses for a missing flag.
    void flag01(const std::string &, int8_t &v) override { v = 0; }
    void real(const std::string &, float &v, float def) override { v = def; }
    void intAsReal(const std::string &, int32_t &v, int32_t def) override { v = def; }
    void text(const std::string &, std::string &v, const std::string &def, bool) override { v = def; }
    void window(int, WindowGeometry &) override { }
};

} // namespace

GeneralPreferences::GeneralPreferences()
{
    // The defaults are those of the one key table that reads and writes the file, so a
    // folder without the file starts, and is saved, with them.
    Defaulter defaults;
    bindAll(*this, defaults);
}

void readGeneralPreferences(PrefFile &file, GeneralPreferences &prefs, const ScreenRect &screen, LogSink &log)
{
    Reader reader(file, screen, log);
    bindAll(prefs, reader);
    prefs.locoLinePort = prefs.busLineMap[0].comPort;
}

PrefWriter writeGeneralPreferences(GeneralPreferences &prefs, const ScreenRect &screen)
{
    Writer writer(screen);
    // The heading must be added before bindAll, since lines are kept in the order of the calls.
    writer.out().comment("");
    writer.out().comment(" Einstellungen");
    writer.out().comment("");
    bindAll(prefs, writer);
    // out() returns a reference into the local writer, so the caller receives a copy.
    return writer.out();
}

// On failure only generalPrefsFound changes, so a freshly constructed object keeps its defaults
// and can still be used.
bool LoadGeneralPreferences(GeneralPreferences &prefs, const std::string &path, const ScreenRect &screen, LogSink &log)
{
    PrefFile file;
    PrefFile::LoadResult r = file.load(path, log);
    if (!r.ok()) {
        // Other failures are not logged here; the caller sees them only as false.
        if (r.status == PrefFile::Status::Unreadable)
            log.log(r.error);
        prefs.generalPrefsFound = 0;
        return false;
    }
    readGeneralPreferences(file, prefs, screen, log);
    prefs.generalPrefsFound = 1;
    return true;
}

WriteResult SaveGeneralPreferences(GeneralPreferences &prefs, const std::string &path, const ScreenRect &screen)
{
    // The caller has to look at the returned result, since a failed save is not logged here.
    return writeGeneralPreferences(prefs, screen).save(path);
}

} // namespace common
