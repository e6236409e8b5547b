#include "common/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {
std::string folderOf(const std::string &path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

WriteResult writeFileAtomic(const std::string &path, std::string_view bytes)
{
    WriteResult r;
    std::string tmpl = path + ".tmpXXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        r.error = "Cannot write " + path + ": " + std::strerror(errno);
        return r;
    }
    // Keep the permissions of the file being replaced, or the usual ones for a new file.
    struct stat st{};
    fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            r.error = "Cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmpl.c_str());
            return r;
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0) {
        r.error = "Cannot write " + path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(tmpl.c_str());
        return r;
    }
    if (::close(fd) != 0) {
        r.error = "Cannot write " + path + ": " + std::strerror(errno);
        ::unlink(tmpl.c_str());
        return r;
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        r.error = "Cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(tmpl.c_str());
        return r;
    }
    int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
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
        r.error = "Cannot read " + path + ": " + std::strerror(errno);
        return r;
    }
    struct stat st{};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        r.error = "Cannot read " + path + ": it is a folder";
        ::close(fd);
        return r;
    }
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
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
