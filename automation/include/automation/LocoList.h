#pragma once

#include "buslink/EvaluationHosts.h"
#include "common/Log.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The desk's loco list: the locos of the loco database in file order, the names for the
// loco boxes, each loco's row of the speed table, and the lookups by name and address.
namespace automation {

// One loco. The fields the bus evaluation reads and writes are those of LocoView:
// name, SX1 address, default delay (ownDelay), speed-table row (speedTable: km/h of the
// internal steps 1..31, step 0 stays 0), last target step (targetStep), whistle flag and
// sound (hasHorn, hornSound), electric coupling, start tick (runningSince), run time
// since maintenance (runTime1) and total run time (runTime2), in seconds; top speed in km/h.
struct LocoEntry : buslink::LocoView {
    int accelerationDelay = 0;   // set by timetable commands; used before the default delay
    bool halted = false;         // held before a block it did not get
    int blockDelay = 0;          // the ramp delay of a halt before a block (BL, BH)
    int row = 0;                 // the record's index in the file
    int maintenanceInterval = 0; // minutes
    int timerAdjustment = 0;     // seconds
    bool markerFlag = false;     // the diagram's loco marker
    std::string pictureFile;
    int category = 0;
    int decoderAddress = 0;      // address of a loco that is not SX1
    int decoderFormat = 0;       // 0 = SX1
    // The two run times as the database file holds them.
    int64_t storedRunTime1 = 0;
    int64_t storedRunTime2 = 0;
};

// Whether a loco's maintenance is due: an interval is set, it has run, and its run time
// in whole minutes has reached the interval.
bool maintenanceDue(const LocoEntry &loco);

// The address a loco is driven on: its SX1 address, or the decoder address of any other format.
inline int locoBusAddress(const LocoEntry &loco)
{
    return loco.decoderFormat == 0 ? loco.sxAddress : loco.decoderAddress;
}

// Questions and messages of the loading, answered by the UI (or a test).
class LocoDatabasePrompts {
public:
    virtual ~LocoDatabasePrompts() = default;
    virtual bool askYesNo(const std::string &title, const std::string &text) = 0;
    virtual void showMessage(const std::string &title, const std::string &text) = 0;
};

// The internal step for a speed on a loco's speed-table row: the first step whose speed
// exceeds it, less one, at least 1; 31 when no step is faster; 1 for a row without any
// speed.
int speedToStep(double kmh, const std::array<double, 32> &row);

class LocoList final : public buslink::LocoControl {
public:
    // uiText gives the program's texts by number; log is the operation log.
    LocoList(std::function<std::string(int)> uiText, common::LogSink &log);

    // Reads the database at path into the list (emptied first). With a message, a
    // missing file shows it; a file of an older layout is offered for conversion once;
    // a size of no layout is reported with the file's name. Bad records are skipped or
    // read in part, each with a log line.
    void LoadLocoDatabase(const std::string &path, const std::string &message, LocoDatabasePrompts &prompts);

    const std::vector<LocoEntry> &entries() const { return m_entries; }
    std::vector<LocoEntry> &entries() { return m_entries; }
    // The name list: the names in list order.
    const std::vector<std::string> &names() const { return m_names; }
    // Records of the file with an in-use byte other than 0.
    int loadedCount() const { return m_loadedCount; }
    // The SX1 addresses in list order, -1 for a loco without one (the address index
    // binds each loco's byte).
    std::vector<int> sxAddresses() const;

    // The loco of exactly this name; nullptr when none. No log line.
    const LocoEntry *find(const std::string &name) const;
    LocoEntry *find(const std::string &name);
    // The same, but a name no loco has is written to the operation log, with the
    // sequence and its program counter in front when a sequence (above 0) asked.
    const LocoEntry *CheckLocoInList(const std::string &name, int sequence = 0, int programCounter = 0) const;

    // The file the list was read from and its size then (the run times go back there).
    const std::string &path() const { return m_path; }
    bool fileLoaded() const { return m_fileLoaded; }
    uint64_t loadedSize() const { return m_loadedSize; }

    // ---- LocoControl (the bus evaluation): no lookup has side effects.
    int locoCount() const override { return int(m_entries.size()); }
    buslink::LocoView *loco(int position) override;
    std::string LocoNameByAddress(int address) const override;
    int SpeedToStep(double kmh, const std::array<double, 32> &table) const override;

private:
    void clear();
    void readRecords(const std::string &bytes);

    std::function<std::string(int)> m_uiText;
    common::LogSink &m_log;
    std::vector<LocoEntry> m_entries;
    std::vector<std::string> m_names;
    int m_loadedCount = 0;
    std::string m_path;
    bool m_fileLoaded = false;
    uint64_t m_loadedSize = 0;
    bool m_conversionDeclined = false;
};

} // namespace automation
