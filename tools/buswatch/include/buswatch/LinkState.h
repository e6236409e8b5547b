#pragma once

#include "buswatch/StationImage.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace buswatch {

// What the window may ask the link thread to send.
enum class RequestKind : uint8_t { Register, Release, Speed, Direction, SlotFlags, F1to8, F9to16 };
enum class BusRequestKind : uint8_t { ToggleBit, WriteValue, TrackPower };

struct ValueRequest {
    bool set = false;
    uint8_t slot = 0;
    uint8_t value = 0;
};

struct RegisterRequest {
    bool set = false;
    LocoAddressBytes address;
    uint8_t format = 0;
};

struct BusRequest {
    bool set = false;
    BusRequestKind kind = BusRequestKind::WriteValue;
    uint8_t bus = 0;
    uint8_t address = 0;
    uint8_t value = 0;   // the value to write, the bit 1..8 to toggle, or power 1/0
};

// The requests waiting for the link thread; guarded by LinkState::linkMutex.
struct LinkRequests {
    RegisterRequest registration;
    std::deque<uint8_t> releases;   // slots to release, oldest first, each once
    ValueRequest speed;
    ValueRequest direction;
    ValueRequest slotFlags;
    ValueRequest f1to8;
    ValueRequest f9to16;
    ValueRequest modeCorrection;    // set by the link thread after a registration
    BusRequest bus;
    bool modeFlagWanted = false;    // the panel's decoder system wants the mode flag
};

// One panel request; kept in the side list while the link mutex is busy.
struct PanelCommand {
    PanelCommand() = default;
    PanelCommand(RequestKind k, int s = 0, int v = 0) : kind(k), slot(uint8_t(s)), value(uint8_t(v)) {}

    RequestKind kind = RequestKind::Speed;
    uint8_t slot = 0;
    uint8_t value = 0;
    // Registration only.
    LocoAddressBytes address;
    uint8_t format = 0;
    bool modeFlagWanted = false;
};

// Sets the request of a command; called with the link mutex held.
void applyPanelCommand(LinkRequests &requests, const PanelCommand &command);
// Whether the link thread has taken the request the command set.
bool panelCommandTaken(const LinkRequests &requests, const PanelCommand &command);

// A loco this program registered, as the panel's loco table keeps it.
struct PanelLocoEntry {
    LocoAddressBytes address{0xFF, 0xFF};
    uint8_t marker = 0;   // 0xFF registered by this program, 0 empty
    uint8_t format = 0xFF;
};

// The panel's loco: the address bytes and format of the last register or release click.
struct PanelLoco {
    bool prepared = false;
    LocoAddressBytes address;
    uint8_t format = 0;
};

// What the window and the link thread share. Requests go under linkMutex; the image and
// the loco bookkeeping have their own locks so that either side can read them at any time.
class LinkState {
public:
    std::mutex linkMutex;
    LinkRequests requests;   // only under linkMutex

    // The last frame, in buswatch's order.
    uint8_t imageByte(int offset) const;
    ImageBytes image() const;
    void storeImage(const ImageBytes &image);

    // 0 until the start sequence has found it, then 322 or 418.
    std::atomic<int> frameLength{0};
    // Set by the window while it shows the link as broken; cleared by the link thread
    // with every image request it sends after a complete answer.
    std::atomic<bool> linkDown{false};
    // The panel is not refreshed from the frame before this tick.
    std::atomic<int64_t> panelFreezeUntil{0};
    // When the automatic stop after an emergency stop is due (0 = none).
    std::atomic<int64_t> followUpMark{0};

    // Loco bookkeeping.
    void setPanelLoco(const PanelLoco &loco);
    PanelLoco panelLoco() const;
    int currentSlot() const;
    void setCurrentSlot(int slot);
    // FindPanelLoco: the entry that holds the panel's loco becomes the current slot.
    std::optional<int> findPanelLoco();
    // A confirmed registration: the table holds that loco alone; the slot is current and listed.
    void registrationConfirmed(int slot, LocoAddressBytes address, uint8_t format);
    // A confirmed release: the slot's entry is emptied and the slot leaves the list.
    void releaseConfirmed(int slot);
    void clearPanelTable();
    std::vector<int> registeredSlots() const;
    void clearRegisteredSlots();
    PanelLocoEntry panelEntry(int slot) const;

private:
    mutable std::mutex m_imageMutex;
    ImageBytes m_image{};

    mutable std::mutex m_tableMutex;
    std::array<PanelLocoEntry, 32> m_panelTable{};
    std::vector<int> m_registered;
    PanelLoco m_panelLoco;
    int m_currentSlot = 255;
};

} // namespace buswatch
