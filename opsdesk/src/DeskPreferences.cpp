/*
 * Holds the desk's preferences and moves them between memory and a grouped key file. Reading goes
 * through read, for a loaded file as for the empty one the constructor uses, so a missing key
 * takes its default in one place. Saving goes through writer, which builds the whole content
 * before save puts it on disk. Tables of keys and matching field lists keep both directions in
 * step, so a new setting has to be added to the reader and the writer or to their shared table.
 */
#include "opsdesk/DeskPreferences.h"

#include "common/PrefFile.h"
#include "common/TextLines.h"

#include <algorithm>

namespace opsdesk {

// Pairs each key with the number of its button. Reader and writer both walk this table, so a
// button in reopenButtons that is not listed here is not saved.
const std::array<ReopenButtonKey, 15> kReopenButtonKeys = {{
    {"STP-ButtonLup", 58}, {"STP-ButtonAdr", 59}, {"STP-ButtonFS", 60}, {"STP-ButtonSeq", 61},
    {"STP-ButtonCli", 62}, {"STP-ButtonMel", 63}, {"STP-ButtonCom", 64}, {"STP-ButtonBus", 65},
    {"STP-ButtonSig", 18}, {"STP-ButtonAnf", 75}, {"STP-ButtonWRM", 77}, {"STP-ButtonFSA", 81},
    {"STP-ButtonVAn", 82}, {"STP-ButtonDTr", 66}, {"STP-ButtonUhr", 425},
}};

namespace {

// Pads to two digits for the numbered keys: 7 gives "07", 12 gives "12".
std::string two(int n)
{
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

// Keeps the low eight bits and does not clamp: 300 becomes 44 and -1 becomes 255.
uint8_t byteOf(int64_t v)
{
    return uint8_t(v & 0xFF);
}

// Keeps the low sixteen bits with their sign, so -5 survives, while 40000 becomes -25536.
int16_t shortOf(int64_t v)
{
    return int16_t(uint16_t(v & 0xFFFF));
}

// The order must match endFields entry for entry, since key and field are joined by index alone.
const char *kEndKeys[] = {"Block", "BlockBelegt", "Weiche", "Signal", "Taster", "Fahrstrasse", "Fahrplan", "Bus",
                          "Wartung"};
// Same rule with autoloadFields. These are seven keys, without the two end switches "BlockBelegt"
// and "Wartung".
const char *kAutoloadKeys[] = {"Block", "Weiche", "Signal", "Taster", "Fahrstrasse", "Fahrplan", "Bus"};

// The pointers lead into the caller's struct and are valid only as long as it lives.
std::array<uint8_t *, 9> endFields(DeskPreferences::EndSwitches &e)
{
    return {&e.block, &e.blockOccupiedOnly, &e.turnout, &e.signal, &e.button, &e.route, &e.timetable, &e.bus,
            &e.maintenance};
}
std::array<uint8_t *, 7> autoloadFields(DeskPreferences::AutoloadSwitches &a)
{
    return {&a.block, &a.turnout, &a.signal, &a.button, &a.route, &a.timetable, &a.bus};
}

// A key, the field it belongs to and the default for a missing key. The member pointer lets reader
// and writer share one loop, so a new value needs only a new row in the table.
struct AutoDriveKey {
    const char *key;
    uint8_t DeskPreferences::AutoDrive::*field;
    int defaultValue;
};
const AutoDriveKey kAutoDriveKeys[] = {
    {"WarteZeit", &DeskPreferences::AutoDrive::waitTime, 20},
    {"AnfahrSpeed", &DeskPreferences::AutoDrive::startSpeed, 50},
    {"AnfahrFS", &DeskPreferences::AutoDrive::startRoute, 12},
    {"BlockSpeed", &DeskPreferences::AutoDrive::blockSpeed, 90},
    {"BlockFs", &DeskPreferences::AutoDrive::blockRoute, 26},
    {"AnfahrDel", &DeskPreferences::AutoDrive::startDelay, 10},
    {"AbbremsDel", &DeskPreferences::AutoDrive::brakeDelay, 10},
    {"FSWarten", &DeskPreferences::AutoDrive::routeWait, 1},
    {"FSWartenZeit", &DeskPreferences::AutoDrive::routeWaitTime, 20},
};

// Blank entries are skipped and later ones move up: with only keys 1 and 3 filled, the list has
// two entries. It is cleared first because read can run again on the same object.
void readRecent(common::PrefFile &f, const char *group, std::vector<std::string> &list)
{
    f.selectGroup(group);
    list.clear();
    for (int i = 1; i <= DeskPreferences::kRecent; ++i) {
        std::string v = common::trim(f.readText(std::to_string(i), ""));
        if (!v.empty())
            list.push_back(v);
    }
}

// Keys count from 1 while the list counts from 0. A blank entry is left out and its number stays
// unused; readRecent closes that gap.
void writeRecent(common::PrefWriter &w, const char *group, const std::vector<std::string> &list)
{
    w.group(group);
    for (int i = 1; i <= DeskPreferences::kRecent && size_t(i) <= list.size(); ++i) {
        const std::string &v = list[size_t(i - 1)];
        if (!common::trim(v).empty())
            w.writeText(std::to_string(i), v);
    }
    w.comment("");
}

} // namespace

DeskPreferences::DeskPreferences()
{
    // The values of a folder without the file: what the reader gives for every missing key,
    // so the defaults live in the reader alone and the first save writes them. Only the
    // runnable-sequence switches start off: switching the timetable on in a new folder moves
    // no train until the operator has chosen the sequences.
    const common::PrefFile empty;
    read(empty);
    // Must follow read, which sets a sequence to 1 when its key is missing. That default still
    // holds for a loaded file: if it has no Seq_05, sequence 5 is runnable.
    runnableSequence.fill(0);
}

// The file is parsed into a local object first, so a failed load returns false and leaves the
// present values untouched. The reason is logged only if there is one.
bool DeskPreferences::load(const std::string &path, common::LogSink &log)
{
    common::PrefFile f;
    auto r = f.load(path, log);
    if (!r.ok()) {
        if (!r.error.empty())
            log.log(r.error);
        return false;
    }
    read(f);
    return true;
}

void DeskPreferences::read(const common::PrefFile &file)
{
    // The chosen group is state inside the PrefFile, so the reading is done on a copy and the
    // caller's object keeps its own.
    common::PrefFile f = file;
    // A missing group reads like a group of missing keys: every value takes its default.
    f.selectGroup("Regler");
    for (int t = 1; t <= kThrottles; ++t) {
        const std::string p = "Reg" + two(t);
        auto &th = throttle[size_t(t)];
        // The default places lay the throttles out in rows of four, 205 apart across and 134 down.
        // Throttle 4 lands at 615, 0 and throttle 6 at 205, 134.
        th.x = shortOf(f.readInteger(p + "-x", ((t - 1) % 4) * 205));
        th.y = shortOf(f.readInteger(p + "-y", ((t - 1) / 4) * 134));
        th.loco = f.readText(p + "-Lok", "");
        th.state = byteOf(f.readInteger(p + "-Sta", 0));
        th.delay = shortOf(f.readInteger(p + "-Vrz", 10));
        th.delayActive = byteOf(f.readInteger(p + "-VAk", 0));
        th.pictureShown = byteOf(f.readInteger(p + "-BAk", 0));
        // A throttle the file does not know yet shows its function keys.
        th.functionsShown = byteOf(f.readInteger(p + "-FAk", 1));
        th.speedometerShown = byteOf(f.readInteger(p + "-TAk", 0));
    }
    regMask = int32_t(f.readInteger("RegMask", 0));
    regMask1 = int32_t(f.readInteger("RegMask1", 0));

    f.selectGroup("Steller");
    for (int n = 1; n <= 4; ++n) {
        const std::string p = "St" + std::to_string(n);
        // Line and address are taken as stored, without a range check; DeskMonitors tests them
        // before it writes a bit.
        monitorRow[size_t(n)] = {shortOf(f.readInteger(p + "Bus", 0)), shortOf(f.readInteger(p + "Adr", 0)),
                                 shortOf(f.readInteger(p + "Sta", 0))};
    }
    monitorOpen = int32_t(f.readInteger("StMask", 0));

    f.selectGroup("TB_Schalter");
    for (int n = 1; n <= 14; ++n)
        windowFlags[size_t(n)] = byteOf(f.readInteger("TB_" + two(n), 0));

    f.selectGroup("Ablaufbare Sequenzen");
    for (int n = 1; n <= kSequences; ++n)
        runnableSequence[size_t(n)] = byteOf(f.readInteger("Seq_" + two(n), 1));

    f.selectGroup("Doppeltraktion");
    for (int n = 1; n <= 8; ++n) {
        const std::string p = "V" + std::to_string(n);
        auto &s = traction[size_t(n)];
        s.active = byteOf(f.readInteger(p + "Aktiv", 0));
        s.loco1 = f.readText(p + "Lok1N", "");
        for (int k = 0; k < 3; ++k) {
            // The first loco has its own field, so index 0 to 2 stands for locos 2 to 4: in V3,
            // index 1 reads "V3Lok3N".
            const std::string l = p + "Lok" + std::to_string(k + 2);
            s.loco[size_t(k)] = f.readText(l + "N", "");
            s.a[size_t(k)] = byteOf(f.readInteger(l + "A", 0));
            s.d[size_t(k)] = byteOf(f.readInteger(l + "D", 0));
        }
        s.light = byteOf(f.readInteger(p + "Licht", 0));
        s.speed = byteOf(f.readInteger(p + "Speed", 0));
    }

    f.selectGroup("Ende");
    {
        auto fields = endFields(end);
        for (size_t k = 0; k < fields.size(); ++k)
            *fields[k] = byteOf(f.readInteger(kEndKeys[k], 0));
    }
    f.selectGroup("Autoload");
    {
        auto fields = autoloadFields(autoload);
        for (size_t k = 0; k < fields.size(); ++k)
            *fields[k] = byteOf(f.readInteger(kAutoloadKeys[k], 0));
    }

    f.selectGroup("Sprache");
    {
        int64_t lang = f.readInteger("Sprache", 1);
        // A stored 0 is read as 1, the same value a missing key gives.
        language = lang == 0 ? 1 : byteOf(lang);
    }

    f.selectGroup("STP-Button");
    // Emptied first, or a second read would append the buttons again. Any number other than 0
    // counts as set.
    reopenButtons.clear();
    for (const auto &k : kReopenButtonKeys)
        if (f.readInteger(k.key, 0) != 0)
            reopenButtons.push_back(k.button);

    f.selectGroup("Autofahrt");
    for (const auto &k : kAutoDriveKeys)
        autoDrive.*k.field = byteOf(f.readInteger(k.key, k.defaultValue));

    f.selectGroup("Strg");
    ctrlA = byteOf(f.readInteger("StrgA", 0));
    ctrlZ = byteOf(f.readInteger("StrgZ", 0));

    readRecent(f, "Dateien", recentDiagrams);
    readRecent(f, "FPDateien", recentTimetables);
}

// The result comes straight from the file writer, so the caller has to check it to know whether
// the preferences were stored.
common::WriteResult DeskPreferences::save(const std::string &path) const
{
    return writer().save(path);
}

// Builds the content in memory without touching the disk. Numbered settings start at index 1, as
// in the reader, so slot 0 of those arrays is not saved.
common::PrefWriter DeskPreferences::writer() const
{
    common::PrefWriter w;
    w.group("Regler");
    for (int t = 1; t <= kThrottles; ++t) {
        const std::string p = "Reg" + two(t);
        const auto &th = throttle[size_t(t)];
        w.writeInteger(p + "-X", th.x);
        w.writeInteger(p + "-Y", th.y);
        w.writeText(p + "-Lok", th.loco);
        w.writeInteger(p + "-Sta", th.state);
        w.writeInteger(p + "-Vrz", th.delay);
        w.writeInteger(p + "-VAk", th.delayActive);
        w.writeInteger(p + "-BAk", th.pictureShown);
        w.writeInteger(p + "-FAk", th.functionsShown);
        w.writeInteger(p + "-TAk", th.speedometerShown);
    }
    w.writeInteger("RegMask", regMask);
    w.writeInteger("RegMask1", regMask1);
    w.comment("");

    w.group("Steller");
    for (int n = 1; n <= 4; ++n) {
        const std::string p = "St" + std::to_string(n);
        const auto &row = monitorRow[size_t(n)];
        w.writeInteger(p + "Bus", row.busLine);
        w.writeInteger(p + "Adr", row.address);
        w.writeInteger(p + "Sta", row.on);
    }
    w.writeInteger("StMask", monitorOpen);
    w.comment("");

    w.group("TB_Schalter");
    for (int n = 1; n <= 14; ++n)
        w.writeInteger("TB_" + two(n), windowFlags[size_t(n)]);
    w.comment("");

    w.group("Ablaufbare Sequenzen");
    for (int n = 1; n <= kSequences; ++n)
        w.writeInteger("Seq_" + two(n), runnableSequence[size_t(n)]);
    w.comment("");

    w.group("Doppeltraktion");
    for (int n = 1; n <= 8; ++n) {
        const std::string p = "V" + std::to_string(n);
        const auto &s = traction[size_t(n)];
        w.writeInteger(p + "Aktiv", s.active);
        w.writeText(p + "Lok1N", s.loco1);
        for (int k = 0; k < 3; ++k) {
            const std::string l = p + "Lok" + std::to_string(k + 2);
            w.writeText(l + "N", s.loco[size_t(k)]);
            w.writeInteger(l + "A", s.a[size_t(k)]);
            w.writeInteger(l + "D", s.d[size_t(k)]);
        }
        w.writeInteger(p + "Licht", s.light);
        w.writeInteger(p + "Speed", s.speed);
    }
    w.comment("");

    {
        w.group("Ende");
        // endFields needs a struct it may change, and this method is const, so the pointers are
        // taken from a copy. The autoload switches below are handled the same way.
        auto e = end;
        auto fields = endFields(e);
        for (size_t k = 0; k < fields.size(); ++k)
            w.writeInteger(kEndKeys[k], *fields[k]);
        w.comment("");
    }
    {
        w.group("Autoload");
        auto a = autoload;
        auto fields = autoloadFields(a);
        for (size_t k = 0; k < fields.size(); ++k)
            w.writeInteger(kAutoloadKeys[k], *fields[k]);
        w.comment("");
    }

    w.group("Sprache");
    w.writeInteger("Sprache", language);
    w.comment("");

    w.group("STP-Button");
    // Only set buttons get a key. The reader takes a missing one as 0, so leaving it out is how a
    // button is saved as not set.
    for (const auto &k : kReopenButtonKeys)
        if (reopen(k.button))
            w.writeInteger(k.key, 1);
    w.comment("");

    w.group("Autofahrt");
    for (const auto &k : kAutoDriveKeys)
        w.writeInteger(k.key, autoDrive.*k.field);
    w.comment("");

    w.group("Strg");
    w.writeInteger("StrgA", ctrlA);
    w.writeInteger("StrgZ", ctrlZ);
    w.comment("");

    writeRecent(w, "Dateien", recentDiagrams);
    writeRecent(w, "FPDateien", recentTimetables);
    return w;
}

bool DeskPreferences::reopen(int button) const
{
    return std::find(reopenButtons.begin(), reopenButtons.end(), button) != reopenButtons.end();
}

// Puts the path at the front and removes its earlier entry, so the list has no duplicates: A, B, C
// becomes C, A, B when C is used again. Paths are compared exactly, so two spellings of one file
// count as two. The path must not refer to an element of the list, because erasing moves the
// elements.
void DeskPreferences::rememberRecent(std::vector<std::string> &list, const std::string &path)
{
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    list.insert(list.begin(), path);
    // The new entry is at the front, so what is cut off beyond kRecent is the oldest.
    if (list.size() > size_t(kRecent))
        list.resize(size_t(kRecent));
}

} // namespace opsdesk
