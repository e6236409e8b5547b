/*
 * Holds what the window and the link thread share: the requests, the latest station image and the
 * record of registered locos. The window sets requests that the link thread takes; the link thread
 * stores images and confirms slots that the window reads. The image and the loco record have a
 * mutex each, locked inside the methods. The two request functions lock nothing, so their caller
 * must hold linkMutex.
 */
#include "buswatch/LinkState.h"

#include <algorithm>

namespace buswatch {

namespace {
// A template so that constant and changeable requests share one mapping. It gives null for
// Register and Release, which both callers handle before they use the pointer.
template <class Requests>
auto valueRequestOf(Requests &r, RequestKind kind) -> decltype(&r.speed)
{
    switch (kind) {
    case RequestKind::Speed: return &r.speed;
    case RequestKind::Direction: return &r.direction;
    case RequestKind::SlotFlags: return &r.slotFlags;
    case RequestKind::F1to8: return &r.f1to8;
    case RequestKind::F9to16: return &r.f9to16;
    default: return nullptr;
    }
}
} // namespace

// A newer value or registration replaces one not yet sent, so quick slider moves do not pile up.
// Releases queue instead, each slot once at most.
void applyPanelCommand(LinkRequests &requests, const PanelCommand &command)
{
    switch (command.kind) {
    case RequestKind::Register:
        requests.registration = RegisterRequest{true, command.address, command.format};
        requests.modeFlagWanted = command.modeFlagWanted;
        return;
    case RequestKind::Release:
        if (std::find(requests.releases.begin(), requests.releases.end(), command.slot) == requests.releases.end())
            requests.releases.push_back(command.slot);
        return;
    default:
        *valueRequestOf(requests, command.kind) = ValueRequest{true, command.slot, command.value};
    }
}

// Taken means the link thread has picked the request up to send it, not that the station has
// confirmed it.
bool panelCommandTaken(const LinkRequests &requests, const PanelCommand &command)
{
    switch (command.kind) {
    case RequestKind::Register: return !requests.registration.set;
    case RequestKind::Release:
        return std::find(requests.releases.begin(), requests.releases.end(), command.slot) == requests.releases.end();
    default: return !valueRequestOf(requests, command.kind)->set;
    }
}

uint8_t LinkState::imageByte(int offset) const
{
    if (offset < 0 || offset >= kImageSize)
        return 0;
    std::lock_guard<std::mutex> lock(m_imageMutex);
    return m_image[size_t(offset)];
}

// Returns a copy made under the lock, so all its bytes come from the same frame.
ImageBytes LinkState::image() const
{
    std::lock_guard<std::mutex> lock(m_imageMutex);
    return m_image;
}

void LinkState::storeImage(const ImageBytes &image)
{
    std::lock_guard<std::mutex> lock(m_imageMutex);
    m_image = image;
}

void LinkState::setPanelLoco(const PanelLoco &loco)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    m_panelLoco = loco;
}

PanelLoco LinkState::panelLoco() const
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    return m_panelLoco;
}

int LinkState::currentSlot() const
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    return m_currentSlot;
}

void LinkState::setCurrentSlot(int slot)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    m_currentSlot = slot;
}

// Looks for the prepared panel loco among the confirmed entries and makes its slot the current
// one. Marker 0xFF tells a used entry from an empty one. While the frame length is unknown the
// count is 0 and nothing is found.
std::optional<int> LinkState::findPanelLoco()
{
    const int count = slotCount(frameLength.load());
    std::lock_guard<std::mutex> lock(m_tableMutex);
    if (!m_panelLoco.prepared)
        return std::nullopt;
    for (int i = 0; i < count; ++i) {
        const PanelLocoEntry &e = m_panelTable[size_t(i)];
        if (e.marker == 0xFF && e.address == m_panelLoco.address && e.format == m_panelLoco.format) {
            m_currentSlot = i;
            return i;
        }
    }
    return std::nullopt;
}

// The panel table keeps just the newest loco, while the list of registered slots grows: after
// slots 3 and 5 the table holds 5 and the list both. A slot registered again is not listed twice.
void LinkState::registrationConfirmed(int slot, LocoAddressBytes address, uint8_t format)
{
    if (slot < 0 || slot >= 32)
        return;
    std::lock_guard<std::mutex> lock(m_tableMutex);
    m_panelTable.fill(PanelLocoEntry{});
    m_panelTable[size_t(slot)] = PanelLocoEntry{address, 0xFF, format};
    m_currentSlot = slot;
    if (std::find(m_registered.begin(), m_registered.end(), slot) == m_registered.end())
        m_registered.push_back(slot);
}

// Clears the slot in both records but leaves the current slot as it was.
void LinkState::releaseConfirmed(int slot)
{
    if (slot < 0 || slot >= 32)
        return;
    std::lock_guard<std::mutex> lock(m_tableMutex);
    m_panelTable[size_t(slot)] = PanelLocoEntry{};
    m_registered.erase(std::remove(m_registered.begin(), m_registered.end(), slot), m_registered.end());
}

// The registered slots stay listed, so they can still be released afterwards.
void LinkState::clearPanelTable()
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    m_panelTable.fill(PanelLocoEntry{});
}

std::vector<int> LinkState::registeredSlots() const
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    return m_registered;
}

void LinkState::clearRegisteredSlots()
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    m_registered.clear();
}

PanelLocoEntry LinkState::panelEntry(int slot) const
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    // A slot outside 0..31 gives an empty entry instead of reading past the table.
    return slot >= 0 && slot < 32 ? m_panelTable[size_t(slot)] : PanelLocoEntry{};
}

} // namespace buswatch
