#pragma once

#include "locobase/LocoForm.h"
#include "locobase/StationSlots.h"
#include "locobase/ThrottleBus.h"
#include "platform/Clock.h"

#include <optional>

namespace locobase {

// The state of the test throttle the check below is made for.
enum class ThrottleState { Closed, SxPath, SlotPath };

// Highest SX address the SX path drives: the loco's functions byte follows at the next one.
constexpr int kHighestThrottleSxAddress = 110;
// The refusal of an address the command station keeps for itself (%1 the address).
constexpr int kStationAddressText = 460;

// Whether a throttle may drive the loco the form shows (its address as typed and its decoder
// format): the one check of opening the throttle and of every change of the form. Refused:
// a link that does not answer; when opening or on the SX path, an address the format does
// not take (or beyond the SX path's addresses, or one of the command station's own registers)
// and a format the link cannot drive; on the
// SX path, any format but SX1 (the command station drives the others on a slot). A throttle
// on a slot drives its registered loco whatever the form shows: only the link is checked.
std::optional<FormProblem> throttleDriveProblem(const std::string &address, int format, bool commandStation,
                                                bool linkAnswering, ThrottleState state, const LocoTexts &texts);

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
    ThrottleState state() const;
    // The editor form shows a loco (address as typed, decoder format): throttleDriveProblem
    // decides whether the throttle drives; on the SX path commands go to the form's address
    // from now on, a refused loco gets nothing. The refusal, or nullopt while it drives.
    std::optional<FormProblem> followForm(const std::string &address, int decoderFormat, bool linkAnswering,
                                          const LocoTexts &texts);
    // Whether the form shows the loco the throttle drives: on a slot the registered loco
    // (same address and format), on the SX path the form's loco while it is driven.
    bool drivesFormLoco(const std::string &address, int decoderFormat) const;
    // Whether the controls drive a loco: the registered one, or the SX1 loco of the form.
    bool drivesLoco() const { return m_open && !m_refused && (m_slotPath || m_address >= 0); }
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
    bool m_refused = false;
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
