#include "locobase/ThrottleController.h"

#include "buslink/BusTables.h"
#include "buslink/StationAddresses.h"
#include "common/ReadProblem.h"
#include "locobase/DecoderFormats.h"
#include "common/TextLines.h"
#include "common/Val.h"
#include "locobase/LocoForm.h"

#include <algorithm>

namespace locobase {

namespace {
constexpr int kHighestSxAddress = kHighestThrottleSxAddress;
// Negative, so the range checks in send, sendFunctions and sxView turn it down and nothing is
// written or read.
constexpr int kNoAddress = -1;
constexpr int kSx1Format = 0;   // the only format the SX path drives
constexpr int64_t kDirectionPauseMs = 100;
constexpr uint8_t kRegister = 1, kRelease = 2, kSpeed = 3, kDirection = 4, kLightMode = 5, kKeys1 = 6, kKeys2 = 7;

buslink::OrbaCommandEntry command(uint8_t code, int slot, int value)
{
    buslink::OrbaCommandEntry e;
    e.code = code;
    e.slot = uint8_t(slot);
    e.value = uint8_t(value);
    return e;
}

void dropCommands(std::deque<buslink::OrbaCommandEntry> &queue, int slot, uint8_t code)
{
    std::erase_if(queue, [&](const buslink::OrbaCommandEntry &e) { return e.slot == slot && e.code == code; });
}
} // namespace

std::optional<FormProblem> throttleDriveProblem(const std::string &address, int format, bool commandStation,
                                                bool linkAnswering, ThrottleState state, const LocoTexts &texts)
{
    if (!linkAnswering)
        return FormProblem{FormField::None, 0, 235, texts.text(345)};
    // A loco opened on a slot is addressed by its registration, so later edits of the form cannot
    // make it undrivable.
    if (state == ThrottleState::SlotPath)
        return std::nullopt;
    // While the throttle is closed this follows the same rule as open; an open SX throttle stays
    // on its path whatever format the form shows.
    const bool sxPath = state == ThrottleState::SxPath || !commandStation || format == kSx1Format;
    // The SX path's addresses end one below the form's: the functions byte follows the loco's.
    if (sxPath && format == kSx1Format) {
        const std::string typed = common::trim(address);
        const bool digits = !typed.empty() && std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits)
            return FormProblem{FormField::Address, 0, 100,
                               texts.text(350) + " 0 .. " + std::to_string(kHighestSxAddress)};
        // The length is tested first, so Val sees 18 digits at most, which fit 64 bits. Leading
        // zeros count: a 5 behind 18 zeros is refused, while 0005 passes.
        if (typed.size() > 18 || common::Val(typed) > kHighestSxAddress)
            return FormProblem{FormField::Address, 0, 100,
                               texts.text(135) + std::to_string(kHighestSxAddress) + texts.text(136)};
        // The station's own registers are never driven as a loco byte.
        const int a = int(common::Val(typed));
        if (!buslink::throttleMayWrite(0, a, commandStation))
            return FormProblem{FormField::Address, 0, 100,
                               common::fillPlaceholders(texts.text(kStationAddressText), {std::to_string(a)})};
        return std::nullopt;
    }
    if (auto refused = driveProblem(address, format, commandStation, texts))
        return refused;
    // A format other than 0 needs a slot, which the SX path lacks, so it is refused even when its
    // address is valid.
    if (sxPath && format != kSx1Format)
        return FormProblem{FormField::None, 0, 387, texts.text(kDrivenOnASlotText)};
    return std::nullopt;
}

uint8_t ThrottleController::slotFormat() const
{
    return MapDecoderFormatToSlotFormat(m_format);
}

int ThrottleController::topStep() const
{
    const DecoderFormat *f = locobase::decoderFormat(m_format);
    return f ? f->topStep : 31;
}

int ThrottleController::functionKeyCount() const
{
    switch (m_format) {
    case 0: return 8;
    case 7: case 10: return 0;
    case 8: return 4;
    default: return 16;
    }
}

// Fixes the path until the next open. When the registration fails, m_registration stays empty, so
// close queues no release for it.
Registration ThrottleController::open(int decoderFormat, int address)
{
    m_open = true;
    m_refused = false;
    m_format = decoderFormat;
    m_address = address;
    m_slotPath = m_bus.stationIsOrba() && decoderFormat != kSx1Format;
    m_fourteenStep = 0;
    m_registration.reset();
    m_directionPending = false;
    if (!m_slotPath) {
        // Never the SX address of the same number as another format's loco, on any interface.
        m_address = decoderFormat == kSx1Format ? address : kNoAddress;
        return {};
    }
    // 0 means the format has no fourteen steps, 1 that the station has still to be told, 2 that
    // queueSlotCommands has told it.
    m_fourteenStep = hasFourteenSteps(decoderFormat) ? 1 : 0;
    const Registration r = RegisterOrbaLoco(address, decoderFormat, m_bus.slotTables());
    if (!r.ok)
        return r;
    if (r.existingSlot != kNoSlot)
        m_bus.setCurrentSlot(r.existingSlot);
    buslink::OrbaCommandEntry e;
    e.locoAddress = address;
    e.addressHigh = r.addressHigh;
    e.addressLow = r.addressLow;
    e.slotFormat = slotFormat();
    e.decoderFormat = uint8_t(decoderFormat);
    e.code = kRegister;
    m_registration = e;
    m_bus.editStationCommands([&e](auto &queue) { queue.push_back(e); });
    return r;
}

ThrottleState ThrottleController::state() const
{
    if (!m_open)
        return ThrottleState::Closed;
    return m_slotPath ? ThrottleState::SlotPath : ThrottleState::SxPath;
}

std::optional<FormProblem> ThrottleController::followForm(const std::string &address, int decoderFormat,
                                                          bool linkAnswering, const LocoTexts &texts)
{
    auto refused = throttleDriveProblem(address, decoderFormat, m_bus.stationIsOrba(), linkAnswering, state(), texts);
    m_refused = refused.has_value();
    // Not refused on the SX path means format 0 and plain digits in range, so the conversion is
    // exact. A refusal stores kNoAddress, so half-typed input drives no loco.
    if (m_open && !m_slotPath)
        m_address = refused ? kNoAddress : int(common::Val(common::trim(address)));
    return refused;
}

bool ThrottleController::drivesFormLoco(const std::string &address, int decoderFormat) const
{
    if (!drivesLoco())
        return false;
    if (!m_slotPath)
        return true;
    // The slot stays with the registered loco while the form may change, so both are compared.
    // Values count, not text: 012 matches address 12.
    const std::string typed = common::trim(address);
    return decoderFormat == m_format && !typed.empty() &&
           std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           common::Val(typed) == m_address;
}

void ThrottleController::close()
{
    const int slot = m_bus.currentSlot();
    if (m_open && m_slotPath && m_registration && validSlot(slot)) {
        buslink::OrbaCommandEntry e = *m_registration;
        e.code = kRelease;
        e.value = 0;
        e.slot = uint8_t(slot);
        m_bus.editStationCommands([&e](auto &queue) { queue.push_back(e); });
    }
    // The slot is given up even when no release was queued, and a waiting direction change is
    // dropped so that it cannot reach the next loco.
    m_bus.setCurrentSlot(kNoSlot);
    m_registration.reset();
    m_directionPending = false;
    m_open = false;
    m_refused = false;
}

bool ThrottleController::validSlot(int slot) const
{
    return slot >= 0 && slot < m_bus.slotTables().slotCount;
}

void ThrottleController::send(int source)
{
    if (!drivesLoco())
        return;
    if (!m_slotPath) {
        if (m_address < 0 || m_address > kHighestSxAddress || !buslink::throttleMayWrite(0, m_address, m_bus.stationIsOrba()))
            return;
        // Bits 0 to 4 hold the speed, then come reverse, light and horn: speed 12 in reverse with
        // the light on gives 12 + 32 + 64 = 108. The clamp keeps a speed above 31 out of the
        // direction bit.
        const int v = std::clamp(speed, 0, 31) | (reverse ? 32 : 0) | (light ? 64 : 0) | (horn ? 128 : 0);
        if (v == m_bus.lineZeroValue(m_address))
            return;
        m_bus.writeLineZero(m_address, v, true);
        return;
    }
    const int slot = m_bus.currentSlot();
    if (!validSlot(slot))
        return;
    const bool key = source >= SourceKey1 && source < SourceKey1 + 8;
    if (key && !keysShown)
        return;
    queueSlotCommands(source, slot);
}

// The lambda captures locals by reference, so editStationCommands has to run it before returning;
// dropping old commands and adding new ones is then one edit. A source that is not speed,
// direction or light is taken as a key, so callers pass only SourceKey1 and up besides those.
void ThrottleController::queueSlotCommands(int source, int slot)
{
    const uint8_t f = slotFormat();
    // Slot formats other than 0 and 4 leave out step 1: speed 5 goes out as 6, speed 1 as 2, and 0
    // stays 0. viewOf undoes this.
    const int step = speed + (f != 0 && f != 4 && speed > 0 ? 1 : 0);
    const uint8_t row2 = SlotTables::row(m_bus.slotTables().current, slot, 2);
    const bool direction = source == SourceForward || source == SourceReverse;
    m_bus.editStationCommands([&](std::deque<buslink::OrbaCommandEntry> &queue) {
        // A newer command replaces the older ones of its kind that have not left yet.
        if (source == SourceSpeed)
            dropCommands(queue, slot, kSpeed);
        if (direction)
            dropCommands(queue, slot, kDirection);
        // The first command after open also announces the fourteen steps, through bit 0 of the
        // light mode. Unless the light itself was switched, its state comes from the slot table:
        // row 2 holding 2 gives 3, so the light stays on.
        if (m_fourteenStep == 1) {
            const int value = source == SourceLight ? (light ? 3 : 1) : ((row2 & 3) | 1);
            queue.push_back(command(kLightMode, slot, value));
            m_fourteenStep = 2;
            if (source == SourceLight)
                return;
        }
        if (source == SourceSpeed) {
            queue.push_back(command(kSpeed, slot, step));
        } else if (direction) {
            const uint8_t value = source == SourceReverse ? 128 : 0;
            if (f == 2 && step > 0) {
                // A Motorola decoder takes a direction change only at a stand-still.
                queue.push_back(command(kSpeed, slot, 0));
                // Parked here instead of queued; a further change before it is due overwrites the
                // value and restarts the pause.
                m_directionPending = true;
                m_pendingDirection = value;
                m_directionDue = m_clock.nowMs() + kDirectionPauseMs;
                return;
            }
            // A direction that goes out now replaces one still waiting, which would otherwise
            // follow and undo it.
            m_directionPending = false;
            queue.push_back(command(kDirection, slot, value));
        } else if (source == SourceLight) {
            queue.push_back(command(kLightMode, slot, (light ? 2 : 0) | (m_fourteenStep == 2 ? 1 : 0)));
        } else {
            // A key toggles its bit: SourceKey1 + 2 flips 4, so keys1 goes from 1 to 5 and,
            // pressed again, back to 1.
            keys1 ^= uint8_t(1u << (source - SourceKey1));
            queue.push_back(command(kKeys1, slot, keys1));
        }
    });
}

// Returns true once the pause is over, even if the slot has gone meanwhile and nothing was queued;
// false means nothing was due.
bool ThrottleController::sendDueDirection()
{
    if (!m_directionPending || m_clock.nowMs() < m_directionDue)
        return false;
    m_directionPending = false;
    const int slot = m_bus.currentSlot();
    if (!m_open || !validSlot(slot))
        return true;
    const uint8_t value = m_pendingDirection;
    m_bus.editStationCommands([&](auto &queue) {
        dropCommands(queue, slot, kDirection);
        queue.push_back(command(kDirection, slot, value));
    });
    return true;
}

// Sends the key states as they stand, without toggling. keys2 goes out on the slot path only, as
// the SX path writes a single functions byte.
void ThrottleController::sendFunctions()
{
    if (!drivesLoco())
        return;
    if (m_slotPath) {
        const int slot = m_bus.currentSlot();
        if (!validSlot(slot))
            return;
        m_bus.editStationCommands([&](auto &queue) {
            queue.push_back(command(kKeys1, slot, keys1));
            queue.push_back(command(kKeys2, slot, keys2));
        });
        return;
    }
    // The SX path, also for an SX1 loco on the command station: the functions byte follows
    // the loco byte. A loco on 103 of the command station has none: 104 is the station's.
    if (m_address < 0 || m_address > kHighestSxAddress || !buslink::throttleMayWrite(0, m_address, m_bus.stationIsOrba()) ||
        !buslink::throttleMayWrite(0, m_address + 1, m_bus.stationIsOrba()))
        return;
    m_bus.writeLineZero(m_address + 1, keys1, false);
}

void ThrottleController::switchPower(bool on)
{
    m_bus.writeLineZero(buslink::kStationPowerAddress, on ? 128 : 0, false);
}

// Decodes with the opened loco's format, so the slot should be that loco's. This reverses
// queueSlotCommands: on slot format 2 a raw 0x86, which is 128 + 6, reads as speed 5 in reverse.
ThrottleController::SlotView ThrottleController::viewOf(const std::array<uint8_t, kSlotTableBytes> &table, int slot) const
{
    SlotView v;
    const uint8_t f = slotFormat();
    const int raw = SlotTables::row(table, slot, 3);
    v.speed = raw & 0x7F;
    if (f != 0 && f != 4 && v.speed > 0)
        v.speed -= 1;
    v.reverse = (raw & 0x80) != 0;
    v.light = (SlotTables::row(table, slot, 2) & 2) != 0;
    v.functions1 = SlotTables::row(table, slot, 4);
    v.functions2 = SlotTables::row(table, slot, 5);
    return v;
}

std::optional<ThrottleController::SlotView> ThrottleController::slotView(const SlotTables &tables, int slot) const
{
    if (slot < 0 || slot >= tables.slotCount)
        return std::nullopt;
    return viewOf(tables.current, slot);
}

std::optional<ThrottleController::SlotView> ThrottleController::previousSlotView(const SlotTables &tables, int slot) const
{
    if (slot < 0 || slot >= tables.slotCount)
        return std::nullopt;
    return viewOf(tables.previous, slot);
}

// Reads back the byte that send builds, and the functions from the address after it. Empty while
// followForm holds the form refused.
std::optional<ThrottleController::SxView> ThrottleController::sxView() const
{
    if (m_address < 0 || m_address > kHighestSxAddress)
        return std::nullopt;
    SxView v;
    const int b = m_bus.lineZeroValue(m_address);
    v.speed = b & 31;
    v.reverse = (b & 32) != 0;
    v.light = (b & 64) != 0;
    v.horn = (b & 128) != 0;
    v.power = (m_bus.lineZeroValue(buslink::kStationPowerAddress) & 128) != 0;
    v.functions = uint8_t(m_bus.lineZeroValue(m_address + 1));
    return v;
}

} // namespace locobase
