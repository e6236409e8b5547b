#pragma once

#include <string>

namespace platform {

// Single-instance guard: an exclusive flock on a lock file in the data folder.
// The lock is released by the destructor or when the process ends, even by a crash.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // True when this process now holds the lock; false when another holds it or the
    // file cannot be made (errorText() says which).
    bool acquire(const std::string &lockFilePath);
    void release();
    bool held() const { return m_fd >= 0; }
    const std::string &errorText() const { return m_error; }

private:
    int m_fd = -1;
    std::string m_error;
};

} // namespace platform
