/*
 * Runs a TCP listener and its connections on non-blocking sockets, so sending and receiving do not
 * wait for the peer. A caller opens the port with listen(), calls poll() with its handles, accepts
 * when a connection is waiting and receives from the handles reported readable. The listening
 * descriptor is owned here, while accepted handles stay with the caller until passed to close().
 * From receive() and send(), 0 means nothing moved this time and -1 that the connection is lost.
 */
#include "platform/NetSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

PosixNetSockets::~PosixNetSockets()
{
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

NetSockets::ListenResult PosixNetSockets::listen(int port)
{
    if (m_listenFd >= 0)
        return ListenResult::Listening;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_error = std::string("socket: ") + std::strerror(errno);
        return ListenResult::NoNetwork;
    }
    // Lets a restarted program bind the port while old connections on it are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(uint16_t(port));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        m_error = "Port " + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return ListenResult::Failed;
    }
    // With port 0 the system picks a free one, so the number in use is read back.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_listenFd = fd;
    m_error.clear();
    return ListenResult::Listening;
}

std::string PosixNetSockets::hostName() const
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

void PosixNetSockets::poll(const std::vector<int> &handles, Ready &ready)
{
    ready.connectionWaiting = false;
    ready.readable.clear();
    m_pollFds.clear();
    // The listener goes in first; the reading of the results below relies on that position.
    if (m_listenFd >= 0)
        m_pollFds.push_back({m_listenFd, POLLIN, 0});
    for (int h : handles)
        m_pollFds.push_back({h, POLLIN, 0});
    if (m_pollFds.empty() || ::poll(m_pollFds.data(), nfds_t(m_pollFds.size()), 0) <= 0)
        return;
    size_t i = 0;
    if (m_listenFd >= 0)
        ready.connectionWaiting = (m_pollFds[i++].revents & POLLIN) != 0;
    // Hangups and errors count as readable too, so that the next receive() can report the loss.
    for (; i < m_pollFds.size(); ++i)
        if (m_pollFds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))
            ready.readable.push_back(m_pollFds[i].fd);
}

int PosixNetSockets::accept()
{
    if (m_listenFd < 0)
        return -1;
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return -1;
    // Small messages go out at once rather than waiting to be merged.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

int PosixNetSockets::receive(int handle, uint8_t *buffer, int maxBytes)
{
    if (maxBytes <= 0)
        return 0;
    const ssize_t n = ::recv(handle, buffer, size_t(maxBytes), 0);
    if (n > 0)
        return int(n);
    // A result of 0 from recv means the peer has closed its side. It falls through to -1, because
    // 0 tells the caller that no data is there yet.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    return -1;
}

int PosixNetSockets::send(int handle, const uint8_t *data, int count)
{
    if (count <= 0)
        return 0;
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the program. Fewer than count bytes may be taken; the caller sends the rest.
    const ssize_t n = ::send(handle, data, size_t(count), MSG_NOSIGNAL);
    if (n >= 0)
        return int(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return 0;
    return -1;
}

void PosixNetSockets::shutdownSend(int handle)
{
    ::shutdown(handle, SHUT_WR);
}

void PosixNetSockets::close(int handle)
{
    if (handle >= 0 && handle != m_listenFd)
        ::close(handle);
}

} // namespace platform
