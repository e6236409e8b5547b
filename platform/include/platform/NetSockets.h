#pragma once

#include <cstdint>
#include <poll.h>
#include <string>
#include <vector>

namespace platform {

// A TCP server as the desk's worker serves it: one listening socket and its connections,
// every call non-blocking. A connection is named by its handle (the descriptor).
// Implementations: PosixNetSockets and, in tests, fakes.
class NetSockets {
public:
    virtual ~NetSockets() = default;

    enum class ListenResult { Listening, NoNetwork, Failed };
    // Listens on all interfaces; port 0 takes a free port. errorText says why it failed.
    virtual ListenResult listen(int port) = 0;
    virtual bool listening() const = 0;
    // The port listened on (the chosen one for port 0), 0 when not listening.
    virtual int port() const = 0;
    virtual std::string errorText() const = 0;
    virtual std::string hostName() const = 0;

    // Which connections have input (or were closed by the peer), and whether a new
    // connection waits. Never blocks.
    struct Ready {
        bool connectionWaiting = false;
        std::vector<int> readable;
    };
    virtual void poll(const std::vector<int> &handles, Ready &ready) = 0;
    // A waiting connection, -1 when none.
    virtual int accept() = 0;
    // Reads what is waiting: the count (> 0), 0 when nothing waits, -1 when the peer
    // closed the connection or it failed.
    virtual int receive(int handle, uint8_t *buffer, int maxBytes) = 0;
    // Sends as much as the connection takes now: the count taken (0 when none), -1 when
    // the connection failed.
    virtual int send(int handle, const uint8_t *data, int count) = 0;
    // No more sending on the connection (the peer reads the end after what was sent).
    virtual void shutdownSend(int handle) = 0;
    virtual void close(int handle) = 0;
    // The listening socket's descriptor for the worker's wait, -1 when not listening.
    virtual int listenDescriptor() const = 0;
};

class PosixNetSockets final : public NetSockets {
public:
    PosixNetSockets() = default;
    ~PosixNetSockets() override;
    PosixNetSockets(const PosixNetSockets &) = delete;
    PosixNetSockets &operator=(const PosixNetSockets &) = delete;

    ListenResult listen(int port) override;
    bool listening() const override { return m_listenFd >= 0; }
    int port() const override { return m_port; }
    std::string errorText() const override { return m_error; }
    std::string hostName() const override;
    void poll(const std::vector<int> &handles, Ready &ready) override;
    int accept() override;
    int receive(int handle, uint8_t *buffer, int maxBytes) override;
    int send(int handle, const uint8_t *data, int count) override;
    void shutdownSend(int handle) override;
    void close(int handle) override;
    int listenDescriptor() const override { return m_listenFd; }

private:
    int m_listenFd = -1;
    int m_port = 0;
    std::string m_error;
    std::vector<pollfd> m_pollFds;   // reused by poll, so an idle cycle allocates nothing
};

} // namespace platform
