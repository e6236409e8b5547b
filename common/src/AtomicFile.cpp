#include "common/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace common {

namespace {

constexpr std::string_view kTemporaryMark = ".tmp";
constexpr size_t kTemporarySuffix = 6;   // the XXXXXX of mkstemp

std::string folderOf(const std::string &path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string &path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void removeStaleTemporaries(const std::string &path);
ReadResult readWholeFile(const std::string &path, size_t maxBytes);

// A new file's contents written and flushed to its temporary, still locked (fd open).
struct Temporary {
    std::string target;
    std::string path;
    int fd = -1;
};

void discard(Temporary &t)
{
    if (t.fd >= 0)
        ::close(t.fd);
    ::unlink(t.path.c_str());
    t.fd = -1;
}

// Fills the result's failure from errno, which the failed call left.
void failure(WriteResult &r, WriteFailure kind, const std::string &path)
{
    r.errorNumber = errno;
    r.failure = kind;
    r.path = path;
    r.error = std::string(kind == WriteFailure::Replace ? "Cannot replace" : "Cannot write") + " " + path + ": " +
              std::strerror(r.errorNumber);
}

// Writes the bytes to a fresh temporary beside the file; error set on failure.
Temporary writeTemporary(const std::string &path, std::string_view bytes, WriteResult &error)
{
    Temporary t;
    t.target = path;
    t.path = path + std::string(kTemporaryMark) + "XXXXXX";
    t.fd = mkstemp(t.path.data());
    if (t.fd < 0) {
        failure(error, WriteFailure::Write, path);
        return t;
    }
    ::flock(t.fd, LOCK_EX);
    // Keep the permissions of the file being replaced, or the usual ones for a new file.
    struct stat st{};
    fchmod(t.fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(t.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure(error, WriteFailure::Write, path);
            discard(t);
            return t;
        }
        done += size_t(n);
    }
    if (::fsync(t.fd) != 0) {
        failure(error, WriteFailure::Write, path);
        discard(t);
    }
    return t;
}

void syncFolder(const std::string &path)
{
    int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

constexpr std::string_view kJournalMark = ".saving";
constexpr std::string_view kJournalFirstLine = "KV-SAVE-SET";
constexpr std::string_view kJournalLastLine = "END";

void saveStep()
{
    if (testing::setSaveStep)
        testing::setSaveStep();
}

// A path as the journal names it: the file name alone when it lies in the journal's folder
// (so a folder moved after a kill is still finished), else the path as given.
std::string journalName(const std::string &path, const std::string &journal)
{
    return folderOf(path) == folderOf(journal) ? fileNameOf(path) : path;
}

std::string pathFromJournal(const std::string &name, const std::string &journal)
{
    if (name.find('/') != std::string::npos || journal.find('/') == std::string::npos)
        return name;
    const std::string folder = folderOf(journal);
    return (folder == "/" ? "" : folder) + "/" + name;
}

// Puts the journal of the written temporaries in place whole: its own temporary, flushed,
// renamed. False with error set when it cannot be written.
bool putJournal(const std::string &journal, const std::vector<Temporary> &written, WriteResult &error)
{
    std::string bytes = std::string(kJournalFirstLine) + "\n";
    for (const Temporary &t : written)
        bytes += journalName(t.target, journal) + "\t" + journalName(t.path, journal) + "\n";
    bytes += std::string(kJournalLastLine) + "\n";
    removeStaleTemporaries(journal);
    Temporary t = writeTemporary(journal, bytes, error);
    if (t.fd < 0)
        return false;
    if (::rename(t.path.c_str(), journal.c_str()) != 0) {
        failure(error, WriteFailure::Replace, journal);
        discard(t);
        return false;
    }
    ::close(t.fd);
    syncFolder(journal);
    return true;
}

// The "<file>\t<temporary>" entries of a journal, paths resolved; empty when the journal is
// not one whole (such a journal is never finished, so its temporaries are nobody's).
std::vector<std::pair<std::string, std::string>> journalEntries(const std::string &journal, const std::string &bytes)
{
    std::vector<std::pair<std::string, std::string>> entries;
    size_t start = 0;
    for (size_t lineNo = 0; start < bytes.size(); ++lineNo) {
        const size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            break;
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (lineNo == 0) {
            if (line != kJournalFirstLine)
                break;
            continue;
        }
        if (line == kJournalLastLine) {
            if (start == bytes.size())
                return entries;
            break;
        }
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size())
            break;
        entries.emplace_back(pathFromJournal(line.substr(0, tab), journal), pathFromJournal(line.substr(tab + 1), journal));
    }
    return {};
}

// Removes the temporaries "<name>.tmpXXXXXX" of this file that a killed save left. A
// writer holds a lock on its temporary until it is renamed, so one that is still being
// written (by another program) cannot be locked and stays; so does one that a whole
// journal of the folder names, which finishing that save renames over its file.
void removeStaleTemporaries(const std::string &path)
{
    const std::string folder = folderOf(path);
    const std::string prefix = fileNameOf(path) + std::string(kTemporaryMark);
    auto inFolder = [&folder](std::string_view name) { return (folder == "/" ? "" : folder) + "/" + std::string(name); };
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> candidates, journals;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() == prefix.size() + kTemporarySuffix && name.substr(0, prefix.size()) == prefix)
            candidates.push_back(inFolder(name));
        else if (name.size() > kJournalMark.size() && name.substr(name.size() - kJournalMark.size()) == kJournalMark)
            journals.push_back(inFolder(name));
    }
    ::closedir(dir);
    for (const std::string &journal : journals) {
        const ReadResult read = readWholeFile(journal, 64 * 1024);
        if (!read.ok)
            continue;
        for (const auto &[target, temporary] : journalEntries(journal, read.bytes))
            std::erase(candidates, temporary);
    }
    for (const std::string &candidate : candidates) {
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat st{};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(candidate.c_str());
        ::close(fd);
    }
}

void removeJournal(const std::string &journal)
{
    ::unlink(journal.c_str());
    syncFolder(journal);
}

} // namespace

WriteResult writeFileAtomic(const std::string &path, std::string_view bytes)
{
    return writeFilesAtomic({{path, bytes}});
}

WriteResult writeFilesAtomic(const std::vector<FileContent> &files)
{
    WriteResult r;
    // A set whose last save was killed half-way is made whole before it is saved again.
    if (files.size() > 1)
        finishInterruptedSave(files.front().path);
    std::vector<Temporary> written;
    for (const FileContent &file : files) {
        removeStaleTemporaries(file.path);
        Temporary t = writeTemporary(file.path, file.bytes, r);
        if (t.fd < 0) {
            for (Temporary &w : written)
                discard(w);
            return r;
        }
        written.push_back(std::move(t));
    }
    // Every new file is on disk: the old ones are kept in memory until all are replaced.
    struct Previous {
        bool existed = false;
        std::string bytes;
    };
    std::vector<Previous> previous(written.size());
    if (written.size() > 1) {
        for (size_t i = 0; i < written.size(); ++i) {
            ReadResult old = readFileBytes(written[i].target);
            if (!old.ok && !old.missing) {
                r.error = old.error;
                r.failure = WriteFailure::ReadOld;
                r.path = written[i].target;
                r.errorNumber = old.errorNumber;
                for (Temporary &w : written)
                    discard(w);
                return r;
            }
            previous[i] = {old.ok, std::move(old.bytes)};
        }
    }
    // From here on the set is the new one: the journal lets a killed save be finished.
    const std::string journal = written.size() > 1 ? saveJournalPath(written.front().target) : std::string();
    saveStep();
    if (!journal.empty() && !putJournal(journal, written, r)) {
        for (Temporary &w : written)
            discard(w);
        return r;
    }
    saveStep();
    for (size_t i = 0; i < written.size(); ++i) {
        Temporary &t = written[i];
        if (::rename(t.path.c_str(), t.target.c_str()) != 0) {
            failure(r, WriteFailure::Replace, t.target);
            for (size_t j = i; j < written.size(); ++j)
                discard(written[j]);
            // Back to the old set.
            for (size_t j = 0; j < i; ++j) {
                if (previous[j].existed)
                    writeFileAtomic(written[j].target, previous[j].bytes);
                else
                    ::unlink(written[j].target.c_str());
            }
            if (!journal.empty())
                removeJournal(journal);
            return r;
        }
        // The data was flushed before the rename; the lock ends with the descriptor.
        ::close(t.fd);
        t.fd = -1;
        syncFolder(t.target);
        saveStep();
    }
    if (!journal.empty()) {
        removeJournal(journal);
        saveStep();
    }
    r.ok = true;
    return r;
}

std::string saveJournalPath(const std::string &firstPath)
{
    return firstPath + std::string(kJournalMark);
}

InterruptedSaveResult finishInterruptedSave(const std::string &firstPath)
{
    InterruptedSaveResult result;
    const std::string journal = saveJournalPath(firstPath);
    const ReadResult read = readWholeFile(journal, 64 * 1024);
    if (!read.ok) {
        if (!read.missing) {
            result.state = InterruptedSave::Failed;
            result.error = read.error;
        }
        return result;
    }
    const std::vector<std::pair<std::string, std::string>> entries = journalEntries(journal, read.bytes);
    if (entries.empty()) {
        removeJournal(journal);
        return result;
    }
    // A temporary still locked belongs to a save that is running, not to a killed one.
    std::vector<int> held;
    auto release = [&held] {
        for (int fd : held)
            ::close(fd);
    };
    for (const auto &[target, temporary] : entries) {
        const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue; // renamed before the kill
        held.push_back(fd);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            release();
            return result;
        }
    }
    for (const auto &[target, temporary] : entries) {
        if (::access(temporary.c_str(), F_OK) != 0)
            continue;
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            WriteResult w;
            failure(w, WriteFailure::Replace, target);
            release();
            result.state = InterruptedSave::Failed;
            result.error = w.error;
            return result;
        }
        syncFolder(target);
    }
    release();
    removeJournal(journal);
    result.state = InterruptedSave::Finished;
    return result;
}

namespace testing {
void (*setSaveStep)() = nullptr;
} // namespace testing

ReadResult readFileBytes(const std::string &path, size_t maxBytes)
{
    // Opening a file tidies what a killed save of it left, as its next save would.
    removeStaleTemporaries(path);
    return readWholeFile(path, maxBytes);
}

namespace {
ReadResult readWholeFile(const std::string &path, size_t maxBytes)
{
    ReadResult r;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        r.missing = errno == ENOENT;
        r.errorNumber = errno;
        r.error = "Cannot read " + path + ": " + std::strerror(errno);
        return r;
    }
    struct stat st{};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        r.error = "Cannot read " + path + ": it is a folder";
        r.errorNumber = EISDIR;
        ::close(fd);
        return r;
    }
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            r.errorNumber = errno;
            r.error = "Cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            return r;
        }
        if (n == 0)
            break;
        if (r.bytes.size() + size_t(n) > maxBytes) {
            r.error = "Cannot read " + path + ": the file is too large";
            r.bytes.clear();
            ::close(fd);
            return r;
        }
        r.bytes.append(buf, size_t(n));
    }
    ::close(fd);
    r.ok = true;
    return r;
}

} // namespace

} // namespace common
