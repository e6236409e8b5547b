#include "common/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Removes the temporaries "<name>.tmpXXXXXX" of this file that a killed save left. A
// writer holds a lock on its temporary until it is renamed, so one that is still being
// written (by another program) cannot be locked and stays.
void removeStaleTemporaries(const std::string &path)
{
    const std::string folder = folderOf(path);
    const std::string prefix = fileNameOf(path) + std::string(kTemporaryMark);
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() != prefix.size() + kTemporarySuffix || name.substr(0, prefix.size()) != prefix)
            continue;
        const std::string candidate = (folder == "/" ? "" : folder) + "/" + std::string(name);
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat st{};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(candidate.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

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

} // namespace

WriteResult writeFileAtomic(const std::string &path, std::string_view bytes)
{
    return writeFilesAtomic({{path, bytes}});
}

WriteResult writeFilesAtomic(const std::vector<FileContent> &files)
{
    WriteResult r;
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
            return r;
        }
        // The data was flushed before the rename; the lock ends with the descriptor.
        ::close(t.fd);
        t.fd = -1;
        syncFolder(t.target);
    }
    r.ok = true;
    return r;
}

ReadResult readFileBytes(const std::string &path, size_t maxBytes)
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

} // namespace common
