/*
 * Drives a serial line through termios in raw mode with 8 data bits, no parity and no flow control
 * by the driver. open() checks the settings, configures the device and only then stores the
 * descriptor, so a failed open leaves the port closed. Reading returns what is there, with
 * waitReadable() for callers that want to wait, while write() stays until all bytes are handed
 * over or an error or timeout occurs. The error text describes the last failure.
 */
#include "platform/SerialPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// B0 marks a rate that is not supported; as a real setting it would mean hanging up the line.
speed_t speedFor(int baud)
{
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

std::string sysError(const std::string &what, const std::string &path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

} // namespace

bool isSupportedBaud(int baud)
{
    return speedFor(baud) != B0;
}

int terminalBaud(int fd)
{
    termios tio {};
    if (tcgetattr(fd, &tio) != 0)
        return 0;
    const speed_t speed = cfgetospeed(&tio);
    // Searches the table of speedFor() backwards, so a rate added there must be added to this list
    // too. Another speed gives 0.
    for (int baud : {9600, 19200, 38400, 57600, 115200, 230400})
        if (speedFor(baud) == speed)
            return baud;
    return 0;
}

std::string defaultComDevice(int comNumber)
{
    // Com numbers count from 1 and the devices from 0, so 1 gives /dev/ttyUSB0.
    return "/dev/ttyUSB" + std::to_string(comNumber - 1);
}

std::string comPortName(int comNumber)
{
    return "Com " + std::to_string(comNumber);
}

PosixSerialPort::~PosixSerialPort()
{
    close();
}

bool PosixSerialPort::open(const std::string &devicePath, const SerialSettings &settings)
{
    close();
    m_error.clear();
    m_path = devicePath;
    if (!isSupportedBaud(settings.baud)) {
        m_error = "Baud rate " + std::to_string(settings.baud) + " is not supported for " + devicePath;
        return false;
    }
    if (settings.dataBits != 8 || (settings.stopBits != 1 && settings.stopBits != 2)) {
        m_error = "Unsupported frame settings for " + devicePath;
        return false;
    }
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the device
    // from becoming the controlling terminal.
    int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_error = sysError("Cannot open", devicePath);
        return false;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        m_error = sysError("Not a serial device:", devicePath);
        ::close(fd);
        return false;
    }
    cfmakeraw(&tio);
    // CLOCAL ignores the modem status lines and CREAD enables the receiver. CRTSCTS is cleared
    // below so that the driver leaves RTS to setRts().
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
    tio.c_cflag |= CS8;
    if (settings.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    else
        tio.c_cflag &= ~CSTOPB;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speedFor(settings.baud));
    cfsetospeed(&tio, speedFor(settings.baud));
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        m_error = sysError("Cannot configure", devicePath);
        ::close(fd);
        return false;
    }
    // Discards bytes that were queued before the new settings took effect.
    tcflush(fd, TCIOFLUSH);
    // Must come before setRts(), which does nothing while the port is closed.
    m_fd = fd;
    setRts(settings.rtsOn);
    return true;
}

void PosixSerialPort::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int PosixSerialPort::bytesWaiting()
{
    if (m_fd < 0)
        return 0;
    int n = 0;
    if (ioctl(m_fd, FIONREAD, &n) != 0)
        return 0;
    return n;
}

int PosixSerialPort::readAvailable(uint8_t *buffer, int maxBytes)
{
    // A closed port gives -1, like a read error, whereas 0 means that no bytes were waiting.
    if (m_fd < 0 || maxBytes <= 0)
        return m_fd < 0 ? -1 : 0;
    ssize_t n = ::read(m_fd, buffer, size_t(maxBytes));
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return 0;
        m_error = sysError("Read failed on", m_path);
        return -1;
    }
    return int(n);
}

bool PosixSerialPort::waitReadable(int timeoutMs)
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    // A hangup or error without any data to read gives false, just like a timeout.
    return r > 0 && (p.revents & POLLIN);
}

bool PosixSerialPort::write(const uint8_t *data, int count)
{
    if (m_fd < 0)
        return false;
    // The driver may take only part of the data, so the loop goes on from the first unsent byte.
    // When its buffer is full, each wait lasts up to 500 ms; the limit applies to a single wait,
    // not to the whole write. After a failure, part of the data may already have gone out.
    int done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, data + done, size_t(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd p{m_fd, POLLOUT, 0};
                if (::poll(&p, 1, 500) <= 0) {
                    m_error = "Write timed out on " + m_path;
                    return false;
                }
                continue;
            }
            m_error = sysError("Write failed on", m_path);
            return false;
        }
        done += int(n);
    }
    return true;
}

bool PosixSerialPort::cts(bool fallback)
{
    if (m_fd < 0)
        return false;
    int lines = 0;
    // The fallback answers for devices without modem lines, such as pseudo-terminals. A closed
    // port gives false whatever the fallback is.
    if (ioctl(m_fd, TIOCMGET, &lines) != 0)
        return fallback;
    return (lines & TIOCM_CTS) != 0;
}

void PosixSerialPort::setRts(bool on)
{
    if (m_fd < 0)
        return;
    int bit = TIOCM_RTS;
    // Pseudo-terminals have no modem lines; the call fails harmlessly there.
    ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

} // namespace platform
