#pragma once

#include "platform/SerialPort.h"

namespace kvtest {

// A serial port on a real device (a simulator's pseudo-terminal) that a test looks through:
// every call goes to the device; a test overrides the calls it watches (open, write).
class WatchedPort : public platform::SerialPort {
public:
    bool open(const std::string &device, const platform::SerialSettings &settings) override
    {
        return m_port.open(device, settings);
    }
    bool write(const uint8_t *data, int count) override { return m_port.write(data, count); }
    using platform::SerialPort::write;
    void close() override { m_port.close(); }
    bool isOpen() const override { return m_port.isOpen(); }
    std::string errorText() const override { return m_port.errorText(); }
    int bytesWaiting() override { return m_port.bytesWaiting(); }
    int readAvailable(uint8_t *buffer, int maxBytes) override { return m_port.readAvailable(buffer, maxBytes); }
    bool waitReadable(int timeoutMs) override { return m_port.waitReadable(timeoutMs); }
    bool cts(bool fallback) override { return m_port.cts(fallback); }
    void setRts(bool on) override { m_port.setRts(on); }
    int fileDescriptor() const override { return m_port.fileDescriptor(); }

protected:
    platform::PosixSerialPort m_port;
};

} // namespace kvtest
