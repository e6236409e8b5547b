#pragma once

#include <optional>

#include "buslink/BusLink.h"
#include "common/GeneralPreferences.h"

#include <atomic>

namespace busconf {

// busconf's serial link: the shared bus link as the module programmer uses it. It keeps only
// the bus image (no evaluation, no loco slots, no bus log), works on one bus line at a time
// (the page-polling interfaces update only that line), gives the command station 200 ms for
// a frame, and takes the track power from the station's frames or from address 127 of line 0.
class BusconfLink {
public:
    static constexpr int kStationFrameTimeoutMs = 200;

    BusconfLink(platform::Clock &clock, buslink::BusLink::PortFactory factory, buslink::BusLink::DeviceMap deviceMap);

    buslink::BusLink &link() { return m_link; }
    const buslink::BusImage &image() const { return m_link.image(); }

    // The general preferences' bus lines and COM ports into the link (ports closed).
    void applySettings(const common::GeneralPreferences &prefs);

    int currentLine() const { return m_currentLine.load(); }
    // Values outside 0..8 are refused (the line stays).
    bool setCurrentLine(int line);

    void openPorts() { m_link.OpenAllSerialPorts(); }
    void closePorts() { m_link.CloseSerialPorts(0); }
    // One write of the send list, then one exchange with every open port (worker thread).
    void sendStep() { m_link.SendQueuedBusWrite(); }
    void pollStep() { m_link.PollSerialPorts(); }
    // A write of the current line into the send list; the image takes it when it is sent.
    void appendWrite(int address, int value);
    // Whether the interface of the current line can still answer: its port is open and the
    // interface has not fallen silent (the station's frames, a polled interface's answers,
    // the link signal of the others).
    bool currentLineAnswers();
    // Whether a write to this address of the current line still waits to be sent.
    bool writeWaiting(int address);
    // How many whole readings of SX addresses 0..7 the current line's interface has given so
    // far, where it gives them on request: the station's frames, a polled interface's answers
    // to its first page. Nothing for the interfaces that report changes by themselves.
    std::optional<uint64_t> currentLineReadings();
    // Every write not yet sent is dropped (a station that stopped answering would otherwise
    // get them all in one burst when it answers again).
    void dropQueuedWrites();
    // The image of the current line.
    int currentValue(int address) const { return m_link.image().get(currentLine(), address); }

    // 255 or 0 from the station's power flag while the station's port is open, else the
    // byte of line 0 address 127 (kept by interfaces that report the power).
    int trackPowerValue() const;

private:
    buslink::BusLink m_link;
    std::atomic<int> m_currentLine{0};
};

} // namespace busconf
