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
    // A shared hold: any number of processes may hold the file this way at once, and it
    // tells others that one of them runs (heldElsewhere) without keeping a second out.
    bool acquireShared(const std::string &lockFilePath);
    void release();
    // Whether some process (this one through another hold included) holds the file now.
    // A missing file is held by none.
    static bool heldElsewhere(const std::string &lockFilePath);
    bool held() const { return m_fd >= 0; }
    const std::string &errorText() const { return m_error; }

private:
    bool take(const std::string &lockFilePath, int operation);

    int m_fd = -1;
    std::string m_error;
};

} // namespace platform
