/*
 * Loads the loco database file into memory and answers lookups on it by name, list position and SX
 * address. LoadLocoDatabase empties the list, judges the file by its size, has a version 1.7 file
 * converted if the user agrees, and passes the bytes to readRecords, which checks the records and
 * turns them into entries. The path, the loaded size and each entry's record number are kept so
 * that run times can later be written back to the same places. The pointers handed out lead into
 * the entry list, so they must not be held across another load or clear().
 */
#include "automation/LocoList.h"

#include "automation/TimetableLogLines.h"

#include "automation/DecoderFormats.h"
#include "buslink/LinkTypes.h"
#include "common/AtomicFile.h"
#include "common/Val.h"
#include "locobase/LocoDatabase.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace automation {

namespace {

// The boxes of the version-1.7 conversion. The desk's texts carry no blanks at their ends;
// the ones the boxes show are added here.
constexpr int kConversionTitleText = 1200;
constexpr int kConversionOldDatabaseText = 1201;   // the first line of the question
constexpr int kConversionCopyText = 1202;          // %1 the number of locos
constexpr int kConversionBackupText = 1203;        // %1 the backup's file name
constexpr int kConversionNoMemoryText = 1204;
constexpr int kConversionNotCreatedText = 1205;

// The German the boxes had, for a program whose language files hold no such texts (the
// timetable editor reads the loco names through this list too).
const char *conversionGerman(int n)
{
    switch (n) {
    case kConversionTitleText:
        return "RorOD der V1.7";
    case kConversionOldDatabaseText:
        return "Alte Lok-Datenbank der Version 1.7 oder früher.";
    case kConversionCopyText:
        return "Sollen die %1 Loks der alten RorOD in die neue RorOD übertragen werden?";
    case kConversionBackupText:
        return "Sicherung der alten RorOD -> '%1'";
    case kConversionNoMemoryText:
        return "Es steht leider nicht genügend Speicherplatz zur Verfügung!";
    default:
        return "Die RorOD-Datei kann nicht angelegt werden!";
    }
}

std::string fileNameOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The run time is in seconds and the interval in minutes, hence the division by 60, which drops
// the started minute. With an interval of 600, a run time of 35999 gives 599 and is not due, while
// 36000 gives 600 and is. An interval of 0 means the loco never falls due.
bool maintenanceDue(const LocoEntry &loco)
{
    return loco.maintenanceInterval > 0 && loco.runTime1 > 0 && loco.runTime1 / 60 >= loco.maintenanceInterval;
}

// Picks the step just below the first one that is faster than the wanted speed, so the loco does
// not exceed it, except that step 1 is the least returned. With 5, 10 and 20 km/h on steps 1 to 3,
// a wish of 12 stops at step 3 and returns 2; a wish of 3 returns 1. A speed above the whole table
// returns 31, an empty table 1. Index 0 of the row is not read.
int speedToStep(double kmh, const std::array<double, 32> &row)
{
    bool anySpeed = false;
    for (int s = 1; s <= 31; ++s) {
        if (row[size_t(s)] > kmh)
            return std::max(s - 1, 1);
        anySpeed = anySpeed || row[size_t(s)] > 0;
    }
    return anySpeed ? 31 : 1;
}

LocoList::LocoList(std::function<std::string(int)> uiText, common::LogSink &log)
    : m_uiText(std::move(uiText)), m_log(log)
{
}

// The path and the declined-conversion flag are left as they are; the flag has to outlive the
// reload that begins with this call.
void LocoList::clear()
{
    m_entries.clear();
    m_names.clear();
    m_loadedCount = 0;
    m_fileLoaded = false;
    m_loadedSize = 0;
}

// Each early return leaves the list empty and m_fileLoaded false, which keeps UpdateLocoRunTimes
// from writing to a file that was not read.
void LocoList::LoadLocoDatabase(const std::string &path, const std::string &message, LocoDatabasePrompts &prompts)
{
    clear();
    m_path = path;
    common::ReadResult file = common::readFileBytes(path);
    if (!file.ok) {
        // The message doubles as a switch: when it is empty, a file that is absent or has a wrong
        // size is only logged. The conversion question below does not depend on it.
        if (!message.empty())
            prompts.showMessage("KALVORA", message);
        m_log.log(file.missing ? path + ": no loco database; the loco list is empty" : file.error);
        return;
    }
    locobase::DatabaseSize size = locobase::classifyDatabaseSize(file.bytes.size());
    if (size.kind == locobase::DatabaseKind::Unknown) {
        m_log.log(path + ": " + std::to_string(file.bytes.size()) +
                  " bytes are no whole number of loco records; the loco list is empty");
        if (!message.empty())
            prompts.showMessage("KALVORA", m_uiText(630) + path + m_uiText(649));
        return;
    }
    if (size.kind == locobase::DatabaseKind::Version17) {
        // A No is remembered, so loading again does not repeat the question; the list just stays
        // empty.
        if (m_conversionDeclined) {
            m_log.log(path + ": loco database of version 1.7 not converted; the loco list is empty");
            return;
        }
        auto text = [this](int n) {
            const std::string t = m_uiText(n);
            return t.empty() ? std::string(conversionGerman(n)) : t;
        };
        const std::string title = text(kConversionTitleText);
        const std::string question =
            text(kConversionOldDatabaseText) + "\n" +
            common::fillPlaceholders(text(kConversionCopyText), {std::to_string(size.count)}) + "   \n" +
            common::fillPlaceholders(text(kConversionBackupText), {std::string(locobase::kVersion17BackupName)});
        if (!prompts.askYesNo(title, question)) {
            m_conversionDeclined = true;
            m_log.log(path + ": loco database of version 1.7 not converted; the loco list is empty");
            return;
        }
        const locobase::ConversionResult converted = locobase::convertVersion17Database(path);
        if (converted.status != locobase::ConversionStatus::Converted) {
            m_log.log(converted.error);
            prompts.showMessage(title, text(converted.status == locobase::ConversionStatus::OutOfMemory
                                                    ? kConversionNoMemoryText
                                                    : kConversionNotCreatedText) +
                                           "    ");
            return;
        }
        // The bytes in hand are still in the old layout. They must be read again after the
        // conversion, since both the decoding and m_loadedSize below rely on the new file.
        file = common::readFileBytes(path);
        if (!file.ok) {
            m_log.log(file.error);
            return;
        }
    }
    readRecords(file.bytes);
    m_fileLoaded = true;
    m_loadedSize = file.bytes.size();
}

// Turns the decoded records into entries. A bad address or speed is logged and the loco kept, but
// an unknown decoder format drops the record, because the later address checks depend on the
// format.
void LocoList::readRecords(const std::string &bytes)
{
    const std::vector<locobase::LocoRecord> records = locobase::decodeDatabase(bytes);
    const std::string file = fileNameOf(m_path);
    for (size_t k = 0; k < records.size(); ++k) {
        const locobase::LocoRecord &r = records[k];
        // The count takes in every record with a non-zero mark, the list only those marked 1.
        // Marks of 1, 0 and 2 give a count of 2 but one entry, so the count must not be used as
        // the size of the list.
        if (r.inUse != 0)
            ++m_loadedCount;
        if (r.inUse != 1)
            continue;
        const std::string where = file + " record " + std::to_string(k + 1) + " (" + r.name + "): ";
        if (!decoderFormat(r.decoderFormat)) {
            m_log.log(where + "decoder format " + std::to_string(r.decoderFormat) + " is not 0..10; record skipped");
            continue;
        }
        LocoEntry e;
        e.name = r.name;
        e.sxAddress = int(common::Val(r.sxAddressText));
        if (e.sxAddress < 0 || e.sxAddress > 111) {
            m_log.log(where + "SX1 address " + r.sxAddressText + " is not 1..111; read as none");
            e.sxAddress = 0;
        }
        e.decoderAddress = r.decoderAddress;
        if (r.decoderFormat != 0) {
            // Kept as it is, so the log-on refuses it by name: read as 0 it would log on DCC's
            // broadcast address, or another loco's.
            if (!buslink::decoderAddressInRange(r.decoderFormat, r.decoderAddress))
                m_log.log(where + "decoder address " + std::to_string(r.decoderAddress) + " is not 1.." +
                          std::to_string(buslink::highestDecoderAddress(r.decoderFormat)) +
                          " of its format; the loco is never logged on");
        } else if (e.decoderAddress < 0 || e.decoderAddress > 9999) {
            m_log.log(where + "decoder address " + std::to_string(r.decoderAddress) + " is not 1..9999; read as none");
            e.decoderAddress = 0;
        }
        e.ownDelay = r.defaultDelay;
        // The record's place in the file, counted from 0, not the position in the list. If the
        // second of three records is unused, the third becomes list position 1 but keeps row 2,
        // and the run times are patched by this row.
        e.row = int(k);
        e.topSpeed = r.topSpeed;
        e.maintenanceInterval = r.maintenanceInterval;
        e.runTime1 = r.runTimeSinceMaintenance;
        e.runTime2 = r.totalRunTime;
        // What the file holds at this moment. UpdateLocoRunTimes compares against these two to
        // find the locos that need writing.
        e.storedRunTime1 = e.runTime1;
        e.storedRunTime2 = e.runTime2;
        e.timerAdjustment = r.timerAdjustment;
        e.electricCoupling = r.electricCoupling();
        e.markerFlag = r.markerFlag;
        e.hornSound = r.soundFile;
        e.pictureFile = r.pictureFile;
        e.category = r.category;
        e.hasHorn = r.whistle();
        e.decoderFormat = r.decoderFormat;
        bool badSpeed = false;
        // The record counts its speeds from 0, the table from 1, so that a step is its own index.
        for (int s = 1; s <= locobase::kSpeedSteps; ++s) {
            const float v = r.speeds[size_t(s - 1)];
            // An infinite speed would count as faster than any wish and hold speedToStep below
            // that step, so it must not reach the table.
            badSpeed = badSpeed || !std::isfinite(v);
            e.speedTable[size_t(s)] = std::isfinite(v) ? v : 0.0;
        }
        if (badSpeed)
            m_log.log(where + "a speed that is no number; read as 0.0");
        // Names and entries grow together and keep the same order. The name is copied before the
        // entry is moved from.
        m_names.push_back(e.name);
        m_entries.push_back(std::move(e));
    }
}

// Gives one address per entry in list order, so an index here is also the position that loco()
// takes.
std::vector<int> LocoList::sxAddresses() const
{
    std::vector<int> addresses;
    addresses.reserve(m_entries.size());
    // A loco without an SX1 address has no byte on the loco line: -1 binds nothing.
    for (const LocoEntry &e : m_entries)
        addresses.push_back(e.sxAddress > 0 ? e.sxAddress : -1);
    return addresses;
}

// The comparison is exact and the first match wins; a second loco of the same name cannot be
// reached this way.
const LocoEntry *LocoList::find(const std::string &name) const
{
    for (const LocoEntry &e : m_entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// Dropping the const is legitimate because this overload runs only on a list that is itself not
// const.
LocoEntry *LocoList::find(const std::string &name)
{
    return const_cast<LocoEntry *>(std::as_const(*this).find(name));
}

// Like find(), but a miss is also logged. With a sequence above 0 the log line starts with the
// timetable line that asked; otherwise it starts with the message itself.
const LocoEntry *LocoList::CheckLocoInList(const std::string &name, int sequence, int programCounter) const
{
    if (const LocoEntry *e = find(name))
        return e;
    std::string line;
    if (sequence > 0)
        line = sequenceActionHead(m_uiText, sequence, programCounter);
    m_log.log(line + m_uiText(233) + " " + name + "  " + m_uiText(226));
    return nullptr;
}

int LocoList::SpeedToStep(double kmh, const std::array<double, 32> &table) const
{
    return speedToStep(kmh, table);
}

// A position outside the list gives null, so callers must check the result.
buslink::LocoView *LocoList::loco(int position)
{
    return position >= 0 && position < int(m_entries.size()) ? &m_entries[size_t(position)] : nullptr;
}

// Entries without an SX address hold 0, so the test for an address above 0 keeps a query for 0
// from finding one of them. Such a query gives "Dec 0", like any address no loco has.
std::string LocoList::LocoNameByAddress(int address) const
{
    for (const LocoEntry &e : m_entries)
        if (address > 0 && e.sxAddress == address)
            return e.name;
    return "Dec " + std::to_string(address);
}

} // namespace automation
