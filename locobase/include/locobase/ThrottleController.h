#pragma once

#include "locobase/StationSlots.h"
#include "locobase/ThrottleBus.h"
#include "platform/Clock.h"

#include <optional>

namespace locobase {

// The test throttle without its window: drives the loco of the editor form either by its SX
// address on bus line 0 (SX path) or, with a command station and a format that has slots,
// by station commands for the slot it is registered on (slot path).
class ThrottleController {
public:
    // What changed, as the window's gadgets name it.
    enum Source { SourceSpeed = 0, SourceLight = 706, SourceForward = 708, SourceReverse = 709, SourceKey1 = 713 };

    ThrottleController(ThrottleBus &bus, const platform::Clock &clock) : m_bus(bus), m_clock(clock) {}

    // Opens on a loco. On the slot path it registers the loco: the registration is queued
    // when it can go ahead (a slot the loco holds already becomes the current slot). A loco
    // the link cannot drive (formatDrivable) gets no command at all.
    Registration open(int decoderFormat, int address);
    // The release of the registered slot (slot path); the current slot becomes none.
    void close();
    bool isOpen() const { return m_open; }
    bool slotPath() const { return m_slotPath; }
    int decoderFormat() const { return m_format; }
    int address() const { return m_address; }
    // The editor form shows another loco: SX commands go to its address from now on. The SX
    // path drives SX1 locos only (another format's loco is driven on a slot of the command
    // station, or not at all): for any other, nothing is sent and false comes back.
    bool setAddress(int address, int decoderFormat);
    // Whether the controls drive a loco: the registered one, or the SX1 loco of the form.
    bool drivesLoco() const { return m_slotPath || m_address >= 0; }
    // The registration command of the open loco, queued again after a link break.
    std::optional<buslink::OrbaCommandEntry> registration() const { return m_registration; }
    // The track bar's top: the speed steps of the loco's format.
    int topStep() const;
    // Function keys offered for the format: 8, 16, 4 or none.
    int functionKeyCount() const;

    // The controls as the window shows them.
    int speed = 0;
    bool light = false;
    bool horn = false;
    bool reverse = false;
    uint8_t keys1 = 0;   // F1..F8
    uint8_t keys2 = 0;   // F9..F16
    bool keysShown = false;

    // A control changed: the speed (and stop, horn), the light, a direction or a key 1..8.
    void send(int source);
    // A Motorola loco that moves is stopped first; its direction follows 100 ms later.
    bool directionPending() const { return m_directionPending; }
    // Sends the waiting direction once its time has come; false while it is not due.
    bool sendDueDirection();
    // The function keys changed.
    void sendFunctions();
    void switchPower(bool on);

    struct SlotView {
        int speed = 0;
        bool light = false;
        bool reverse = false;
        uint8_t functions1 = 0;
        uint8_t functions2 = 0;
    };
    // The slot's values as the throttle shows them; nothing for a slot the frame lacks.
    std::optional<SlotView> slotView(const SlotTables &tables, int slot) const;
    std::optional<SlotView> previousSlotView(const SlotTables &tables, int slot) const;

    struct SxView {
        int speed = 0;
        bool reverse = false;
        bool light = false;
        bool horn = false;
        bool power = false;
        uint8_t functions = 0;
    };
    // The loco byte, its functions byte and the track power from the bus image; nothing for an
    // address outside 0..110.
    std::optional<SxView> sxView() const;

private:
    uint8_t slotFormat() const;
    bool validSlot(int slot) const;
    SlotView viewOf(const std::array<uint8_t, kSlotTableBytes> &table, int slot) const;
    void queueSlotCommands(int source, int slot);

    ThrottleBus &m_bus;
    const platform::Clock &m_clock;
    bool m_open = false;
    bool m_slotPath = false;
    int m_format = 0;
    int m_address = 0;
    // 0 not a 14-step format, 1 its step mode not sent yet, 2 sent.
    int m_fourteenStep = 0;
    std::optional<buslink::OrbaCommandEntry> m_registration;
    bool m_directionPending = false;
    uint8_t m_pendingDirection = 0;
    int64_t m_directionDue = 0;
};

} // namespace locobase
