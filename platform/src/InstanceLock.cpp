/*
 * Keeps a second instance out by holding a flock on a file, either exclusive or shared. Both ways
 * of acquiring make one attempt that does not wait and first drops any hold the object already
 * has. The kernel ends the lock when the descriptor goes, even after a crash, so a lock file left
 * on disk blocks nobody.
 */
#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

InstanceLock::~InstanceLock()
{
    release();
}

bool InstanceLock::acquire(const std::string &lockFilePath)
{
    return take(lockFilePath, LOCK_EX);
}

bool InstanceLock::acquireShared(const std::string &lockFilePath)
{
    return take(lockFilePath, LOCK_SH);
}

bool InstanceLock::take(const std::string &lockFilePath, int operation)
{
    release();
    // O_CLOEXEC keeps started programs from inheriting the descriptor, and the lock with it.
    int fd = ::open(lockFilePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_error = "Cannot open lock file " + lockFilePath + ": " + std::strerror(errno);
        return false;
    }
    if (flock(fd, operation | LOCK_NB) != 0) {
        m_error = errno == EWOULDBLOCK ? "Another instance is running" :
                                         std::string("Cannot lock ") + lockFilePath + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool InstanceLock::heldElsewhere(const std::string &lockFilePath)
{
    // Without O_CREAT, asking creates no file; one that cannot be opened counts as not held.
    const int fd = ::open(lockFilePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // An exclusive try fails while any hold, shared or exclusive, is on the file.
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void InstanceLock::release()
{
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace platform
