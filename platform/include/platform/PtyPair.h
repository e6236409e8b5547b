#pragma once

#include <string>

namespace platform {

// A pseudo-terminal: the master side stays with the owner (a simulator or a test),
// the slave path is what a serial port opens.
class PtyPair {
public:
    PtyPair() = default;
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    // Opens a new pseudo-terminal in raw mode. False with errorText() on failure.
    bool open();
    void close();
    int masterFd() const { return m_master; }
    const std::string &slavePath() const { return m_slavePath; }
    const std::string &errorText() const { return m_error; }

private:
    int m_master = -1;
    int m_slaveKeep = -1;   // held open so the master sees no hang-up between clients
    std::string m_slavePath;
    std::string m_error;
};

} // namespace platform
