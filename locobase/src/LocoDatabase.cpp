/*
 * Translates between the database file and loco records, converts the older layout and patches run
 * times in place. The file is treated as bare records of fixed size, so its length alone decides
 * the layout and the count. Conversion saves a backup first and then replaces the whole file.
 * patchRunTimes instead writes a few bytes into the existing file, and therefore checks first that
 * each record is still where the caller saw it.
 */
#include "locobase/LocoDatabase.h"

#include "common/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace locobase {

namespace {

// size / recordSize with two decimals is whole when the remainder is below half a hundredth.
bool fitsRecords(uint64_t size, uint64_t recordSize)
{
    // For records of 605 bytes a remainder of 3 passes (600 < 605) and 4 does not (800). A few
    // stray bytes at the end are thus tolerated, and the division for the count drops them.
    return (size % recordSize) * 200 < recordSize;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Moves all of `size` bytes at offset `at` with pread or pwrite, going on after short
// transfers and interruptions.
template <typename Byte, typename Transfer>
bool transferAll(int fd, Byte *data, size_t size, off_t at, Transfer transfer)
{
    while (size > 0) {
        const ssize_t n = transfer(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        // A transfer of 0 bytes, such as a read at the end of the file, counts as failure;
        // otherwise the loop would never end. Bytes moved before a failure stay moved.
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        at += n;
    }
    return true;
}

bool writeAll(int fd, const unsigned char *data, size_t size, off_t at)
{
    return transferAll(fd, data, size, at, ::pwrite);
}

bool readAll(int fd, unsigned char *data, size_t size, off_t at)
{
    return transferAll(fd, data, size, at, ::pread);
}

void putU32(unsigned char *p, uint32_t v)
{
    // Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

DatabaseSize classifyDatabaseSize(uint64_t size)
{
    // The current layout is tried first, so a size that fits both counts as current. Size 0 fits
    // too and gives a current database with no records.
    if (fitsRecords(size, kRecordSize))
        return {DatabaseKind::Current, int64_t(size / kRecordSize)};
    if (fitsRecords(size, kOldRecordSize))
        return {DatabaseKind::Version17, int64_t(size / kOldRecordSize)};
    return {DatabaseKind::Unknown, 0};
}

std::vector<LocoRecord> decodeDatabase(std::string_view bytes)
{
    std::vector<LocoRecord> records;
    // Rounds down, so an incomplete record at the end is not decoded.
    const size_t count = bytes.size() / kRecordSize;
    records.reserve(count);
    for (size_t k = 0; k < count; ++k)
        records.push_back(decodeLocoRecord(reinterpret_cast<const unsigned char *>(bytes.data()) + k * kRecordSize));
    return records;
}

std::string encodeDatabase(const std::vector<LocoRecord> &records)
{
    std::string bytes;
    bytes.reserve(records.size() * kRecordSize);
    for (const LocoRecord &r : records) {
        const RecordBytes b = encodeLocoRecord(r);
        bytes.append(reinterpret_cast<const char *>(b.data()), b.size());
    }
    return bytes;
}

std::string convertVersion17Image(std::string_view oldBytes)
{
    const size_t count = oldBytes.size() / kOldRecordSize;
    // The image starts out as zeros, so whatever the older record does not supply reads as 0 in
    // the new one.
    std::string image(count * kRecordSize, '\0');
    for (size_t k = 0; k < count; ++k)
        std::memcpy(image.data() + k * kRecordSize, oldBytes.data() + k * kOldRecordSize, kOldRecordCopied);
    return image;
}

std::string version17BackupPath(const std::string &databasePath)
{
    // The backup lies beside the database: for "data/x" the folder part is "data/", and a path
    // without a slash gives the bare backup name, relative to the working folder.
    const auto slash = databasePath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : databasePath.substr(0, slash + 1);
    return folder + kVersion17BackupName;
}

// The database is replaced only as the last step. Any failure before that leaves it in its old
// layout, and result.status tells the caller which step failed.
ConversionResult convertVersion17Database(const std::string &path)
{
    ConversionResult result;
    common::ReadResult old = common::readFileBytes(path);
    if (!old.ok) {
        result.error = old.error;
        return result;
    }
    const DatabaseSize size = classifyDatabaseSize(old.bytes.size());
    if (size.kind != DatabaseKind::Version17) {
        result.status = ConversionStatus::NotVersion17;
        result.error = path + " is not a database of 605-byte records.";
        return result;
    }
    result.count = size.count;
    const common::WriteResult backup = common::writeFileAtomic(version17BackupPath(path), old.bytes);
    if (!backup.ok) {
        result.status = ConversionStatus::BackupFailed;
        result.error = backup.error;
        result.write = backup;
        return result;
    }
    std::string image;
    // The new image is a second full copy in memory beside the old bytes. Running out of memory is
    // reported as a status, with the database still untouched.
    try {
        image = convertVersion17Image(old.bytes);
    } catch (const std::bad_alloc &) {
        result.status = ConversionStatus::OutOfMemory;
        result.error = "Not enough memory to convert " + path + ".";
        return result;
    }
    const common::WriteResult written = common::writeFileAtomic(path, image);
    if (!written.ok) {
        result.status = ConversionStatus::WriteFailed;
        result.error = written.error;
        result.write = written;
        return result;
    }
    result.status = ConversionStatus::Converted;
    return result;
}

// Gives one outcome per patch, in the order of the patches. If the file cannot be opened the list
// of outcomes stays empty and opened is not set.
PatchResult patchRunTimes(const std::string &path, uint64_t expectedSize, const std::vector<RunTimePatch> &patches)
{
    PatchResult result;
    Descriptor file;
    file.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (file.fd < 0) {
        result.error = path + ": " + std::strerror(errno);
        return result;
    }
    result.opened = true;
    struct stat st{};
    // Checked once for the whole run: if the size differs, records may have moved, and every patch
    // is answered with FileChanged.
    const bool sameSize = ::fstat(file.fd, &st) == 0 && uint64_t(st.st_size) == expectedSize;
    bool wrote = false;
    for (const RunTimePatch &p : patches) {
        const off_t base = off_t(p.record) * kRecordSize;
        unsigned char name[10];
        if (!sameSize || p.record < 0 || uint64_t(base) + kRecordSize > expectedSize) {
            result.outcomes.push_back(PatchOutcome::FileChanged);
            continue;
        }
        // The size can stay the same after a new sort, so the stored name must match as well
        // before anything is written.
        if (!readAll(file.fd, name, sizeof name, base + offset::Name) || readTextField(name, 10) != p.name) {
            result.outcomes.push_back(PatchOutcome::NameChanged);
            continue;
        }
        unsigned char since[4], total[4];
        // Only the time since maintenance is capped; the total goes out as given.
        putU32(since, std::min(p.sinceMaintenance, kMaxRunTimeSinceMaintenance));
        putU32(total, p.total);
        // Two separate writes: if the second fails, the first field may already hold its new value
        // although the outcome is WriteFailed.
        const bool ok = writeAll(file.fd, since, 4, base + offset::RunTimeSinceMaintenance) &&
                        writeAll(file.fd, total, 4, base + offset::TotalRunTime);
        result.outcomes.push_back(ok ? PatchOutcome::Written : PatchOutcome::WriteFailed);
        wrote = wrote || ok;
    }
    // One flush covers all patches and is skipped when none succeeded.
    if (wrote)
        ::fsync(file.fd);
    return result;
}

} // namespace locobase
