#pragma once

#include "common/AtomicFile.h"
#include "locobase/LocoRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// The loco database file as a whole: what its size says, the conversion of the older
// 605-byte layout and the in-place patch of the run times.
namespace locobase {

constexpr const char *kVersion17BackupName = "RorOD_V3_SAVE_317.DAT";

enum class DatabaseKind {
    Current,     // 805-byte records (a remainder of up to 4 bytes is ignored)
    Version17,   // 605-byte records (a remainder of up to 3 bytes is ignored)
    Unknown,     // fits neither
};

struct DatabaseSize {
    DatabaseKind kind = DatabaseKind::Unknown;
    int64_t count = 0;   // records
};

// A size is of a layout when size / record size shown with two decimals is a whole number.
DatabaseSize classifyDatabaseSize(uint64_t size);

// The records of a current database image, in file order (a short tail is ignored).
std::vector<LocoRecord> decodeDatabase(std::string_view bytes);
// A database image of these records.
std::string encodeDatabase(const std::vector<LocoRecord> &records);

// The older layout turned into the current one: each 605-byte record's first 604 bytes
// start an 805-byte record whose rest is zero.
std::string convertVersion17Image(std::string_view oldBytes);

enum class ConversionStatus { Converted, NotVersion17, ReadFailed, BackupFailed, OutOfMemory, WriteFailed };
struct ConversionResult {
    ConversionStatus status = ConversionStatus::ReadFailed;
    int64_t count = 0;
    std::string error;   // what failed, naming the file
    common::WriteResult write;   // the backup or the new file that could not be written
};

// Converts the file at path in place: the old file is first copied to the backup beside
// it, and only when that copy exists is the database replaced whole (atomically). Any
// failure leaves the database as it was.
ConversionResult convertVersion17Database(const std::string &path);

// The backup path of a database path (same folder).
std::string version17BackupPath(const std::string &databasePath);

// One loco's run times, to be written into its record.
struct RunTimePatch {
    int64_t record = 0;                 // position in the file
    std::string name;                   // the name the record must still carry
    uint32_t sinceMaintenance = 0;      // seconds; more than 24 bits are cut to 16,777,215
    uint32_t total = 0;                 // seconds
};

enum class PatchOutcome { Written, FileChanged, NameChanged, WriteFailed };

struct PatchResult {
    bool opened = false;                // the file could be opened for reading and writing
    std::string error;                  // why it could not
    std::vector<PatchOutcome> outcomes; // one per patch
};

// Writes the two run-time fields of each record in place (offsets 28 and 600). A record
// is written only when the file still has expectedSize bytes and the record still holds
// the patch's name; the loco database program may have rewritten it meanwhile.
PatchResult patchRunTimes(const std::string &path, uint64_t expectedSize, const std::vector<RunTimePatch> &patches);

// The largest time since maintenance the readers can take.
constexpr uint32_t kMaxRunTimeSinceMaintenance = 0xFFFFFF;

} // namespace locobase
