#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct SerialSettings {
    int baud = 57600;
    int dataBits = 8;
    int stopBits = 1;    // 1 or 2
    bool rtsOn = true;   // RTS held on while the port is open
};

// A serial line as the bus link sees it: open, write, read what is waiting, modem lines.
// Implementations: PosixSerialPort (termios) and, in tests, fakes.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual bool open(const std::string &devicePath, const SerialSettings &settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The last error as a sentence for the log or a message box.
    virtual std::string errorText() const = 0;

    // Bytes waiting to be read without blocking.
    virtual int bytesWaiting() = 0;
    // Reads up to maxBytes that are already waiting; never blocks. Returns the count, -1 on error.
    virtual int readAvailable(uint8_t *buffer, int maxBytes) = 0;
    // Waits until a byte arrives or timeoutMs passes; true when data is waiting.
    virtual bool waitReadable(int timeoutMs) = 0;
    // Writes all bytes (waiting for the line as needed). Returns false on error.
    virtual bool write(const uint8_t *data, int count) = 0;
    bool write(const std::vector<uint8_t> &data) { return write(data.data(), int(data.size())); }

    // Modem lines. Where the line has none (a pseudo-terminal), cts() answers `fallback`.
    virtual bool cts(bool fallback = true) = 0;
    virtual void setRts(bool on) = 0;

    // A pollable descriptor (or -1) so a worker can wait for input, commands and the network together.
    virtual int fileDescriptor() const = 0;
};

// Baud rates the interface table offers; others are refused with an error.
bool isSupportedBaud(int baud);
// The baud rate a terminal's output is set to (one of the rates above), 0 when it is another
// or the descriptor is no terminal.
int terminalBaud(int fd);

class PosixSerialPort final : public SerialPort {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort &) = delete;
    PosixSerialPort &operator=(const PosixSerialPort &) = delete;

    bool open(const std::string &devicePath, const SerialSettings &settings) override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    std::string errorText() const override { return m_error; }
    int bytesWaiting() override;
    int readAvailable(uint8_t *buffer, int maxBytes) override;
    bool waitReadable(int timeoutMs) override;
    bool write(const uint8_t *data, int count) override;
    using SerialPort::write;
    bool cts(bool fallback = true) override;
    void setRts(bool on) override;
    int fileDescriptor() const override { return m_fd; }

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_error;
};

// The COM-number device map: COM n (1..8) -> device path, from the general
// preferences' key ComPort{nn}Device; the default is /dev/ttyUSB{n-1}.
std::string defaultComDevice(int comNumber);
// "Com 3" as logs and windows name the port.
std::string comPortName(int comNumber);

} // namespace platform
