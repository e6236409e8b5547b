/*
 * Joins the loco automation and the throttles to the desk core. One DeskLocos object builds the
 * ramp, auto drive, timetable and evaluation helpers, hands itself to them, and answers their
 * calls from the core's layout, bus link, preferences and logs. Desk commands enter through
 * execute, and loco bytes leave through writeLocoLineByte, after which the throttles are told
 * which address was written. Locos of decoder format 0 are read straight from the bus image, while
 * other formats go through one of 32 station slots. The helpers hold references to each other, so
 * their construction order matters.
 */
#include "buslink/Interlocking.h"
#include "buslink/LinkTypes.h"
#include "opsdesk/DeskLocos.h"

#include "opsdesk/DeskCore.h"

namespace opsdesk {

namespace {
// Origin tag that marks a bus write as coming from writeDecouplingByte, used where the other
// writers pass a buslink origin.
constexpr int kOriginDecoupling = 20;
// Passed at log-on in registerLoco, where no throttle is named. It still fits the 8-bit owner
// field of a slot.
constexpr int kNoThrottle = 255;
} // namespace

// The throttles receive *this while the object is still being built, and the helpers created in
// the body need them to exist already.
DeskLocos::DeskLocos(DeskCore &core)
    : m_core(core), m_throttles(std::make_unique<DeskThrottles>(core, *this))
{
    // Each helper dereferences the ones made before it: the auto drives need the ramps, the
    // timetable locos need both, and the evaluation locos need ramps and auto drives. Moving a
    // line up would dereference an empty unique_ptr.
    m_ramps = std::make_unique<automation::SpeedRamps>(*this, *m_throttles, core.clock());
    m_autoDrives = std::make_unique<automation::AutoDrives>(*this, core.locos(), *m_ramps, *this, core.clock());
    m_timetableLocos = std::make_unique<automation::TimetableLocos>(automation::TimetableLocos::Parts{
        core.timetable().runner().model(), core.locos(), *this, *m_throttles, *m_ramps, *m_autoDrives, *this,
        core.clock()});
    m_evaluationLocos = std::make_unique<automation::EvaluationLocos>(core.locos(), *m_ramps, *m_autoDrives, *this);
    // Passes a plain pointer; ownership stays with m_throttles.
    m_evaluationLocos->setThrottles(m_throttles.get());
}

// Defaulted here, where the helper types are complete, because a unique_ptr cannot delete an
// incomplete type.
DeskLocos::~DeskLocos() = default;

// Takes two codes for the automation itself and reports them as handled; for any other code the
// result is whatever the throttles answer.
bool DeskLocos::execute(const WorkerCommand &c)
{
    switch (c.code) {
    case cmd::AutoRunToTarget:
        m_autoDrives->startFromDesk(c.a1, c.a2, c.s2);
        return true;
    case cmd::LocoNameEntered:
        m_timetableLocos->locoNameEntered(c.a1, c.s2);
        return true;
    default:
        return m_throttles->execute(c);
    }
}

// Stops at the first moving loco. A loco whose speed cannot be read, through a bad address, no
// slot or an empty slot format, is skipped and so counts as standing.
bool DeskLocos::anyLocoMoving() const
{
    for (const automation::LocoEntry &loco : m_core.locos().entries()) {
        buslink::LocoSpeed speed;
        if (loco.decoderFormat == 0) {
            if (!buslink::sxLocoAddressInRange(loco.sxAddress))
                continue;
            speed = buslink::locoSpeedOfByte(busValue(0, loco.sxAddress), 0);
        } else {
            // A slot loco as the station's last frame shows the slot this desk logged it on.
            const int slot = registeredSlot(loco.decoderAddress, loco.decoderFormat);
            if (slot == automation::kNoSlot)
                continue;
            const automation::SlotValues v = slotValues(slot);
            if (v.format == 0)
                continue;
            // Decodes with the format from the station's frame, not the one in the loco entry, so
            // that speed byte and format belong together.
            speed = buslink::locoSpeedOfByte(v.speed, v.format);
        }
        if (speed.moving())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- LocoBus

int DeskLocos::busValue(int line, int address) const { return m_core.link().image().get(line, address); }

// Common path for the ramp, timetable and decoupling writes, which differ in requester and in how
// the byte is sent. It returns nothing, so callers go on to notify the throttles even after a
// refusal.
void DeskLocos::writeLocoLineByte(const buslink::BusWrite &write, const buslink::GateRequester &who,
                                  buslink::LineByte how)
{
    const buslink::GateAnswer answer = m_core.outputs().writeLineByte(write, who, how);
    // A refusal is logged as text unless its reason is WriteRefused, which passes without an entry
    // here.
    if (!answer.allowed() && answer.reason != buslink::GateReason::WriteRefused)
        m_core.log().WriteOperationLog(buslink::refusalText(answer, [this](int n) { return uiText(n); }));
}

void DeskLocos::writeRampByte(int address, int value)
{
    const buslink::BusWrite write{0, address, value, buslink::OriginLocoByte};
    writeLocoLineByte(write, buslink::operatorRequest(), buslink::LineByte::Announced);
    m_throttles->locoByteWritten(address);
}

// Asks in the name of the timetable sequence rather than the operator, so the gate judges the
// request by that sequence. The line parameter travels as the last field of the write and does not
// replace the constant 0 in the first.
void DeskLocos::writeTimetableByte(int address, int value, int sequence, int line)
{
    const buslink::BusWrite write{0, address, value, buslink::OriginTimetable, sequence, line};
    writeLocoLineByte(write, m_core.deskObjects().commands().sequenceRequester(sequence), buslink::LineByte::Evaluated);
    m_throttles->locoByteWritten(address);
}

void DeskLocos::writeDecouplingByte(int address, int value)
{
    const buslink::BusWrite write{0, address, value, kOriginDecoupling};
    writeLocoLineByte(write, buslink::operatorRequest(), buslink::LineByte::Queued);
    m_throttles->locoByteWritten(address);
}

void DeskLocos::queueSlotCommand(int code, int slot, int value, int owner)
{
    // Checked before the narrowing casts below, since a slot of -1 would otherwise become 255.
    // Value and owner are not checked and keep their low 8 bits, so 256 turns into 0.
    if (slot < 0 || slot > 31)
        return;
    buslink::OrbaCommandEntry e;
    e.code = uint8_t(code);
    e.slot = uint8_t(slot);
    e.value = uint8_t(value);
    e.owner = uint8_t(owner);
    e.logOnState = 2;
    m_core.link().queueOrbaCommand(e);
}

automation::SlotValues DeskLocos::slotValues(int slot) const
{
    if (slot < 0 || slot > 31)
        return {};
    // The 32 slots lie in two tables of 16: slot 20 is index 4 of table 1.
    const buslink::SlotTable &t = m_core.link().currentSlotTable(slot / 16);
    const int i = slot % 16;
    auto at = [&](int column) { return int(t[size_t(buslink::slotByte(column, i))]); };
    // SlotValues is filled by position, so the column order 0, 3, 2, 4 must match the order of its
    // fields.
    return {at(0), at(3), at(2), at(4)};
}

// Finds the slot by the address as stored at log-on: for a format other than 1, address 3 is
// searched as 12. If several slots match, the lowest wins; without a match the result is kNoSlot.
int DeskLocos::registeredSlot(int decoderAddress, int decoderFormat) const
{
    // The log-on keeps an SX2 address as it is and a DCC or Motorola address times four.
    const int kept = decoderFormat == 1 ? decoderAddress : (decoderAddress * 4) & 0xFFFF;
    for (int s = 0; s < 32; ++s) {
        const buslink::OrbaSlot &slot = m_core.link().orbaSlot(s);
        // Both addresses are compared as unsigned 16-bit numbers. Address 10000 is kept as 40000,
        // which a signed 16-bit field would hold as -25536, and without the cast the two would
        // differ.
        if (slot.inUse == 1 && slot.slotFormat != 0 && slot.slotFormat != 0xFF && slot.decoderFormat == decoderFormat &&
            int(uint16_t(slot.locoAddress)) == (kept & 0xFFFF))
            return s;
    }
    return automation::kNoSlot;
}

bool DeskLocos::registerLoco(int decoderAddress, int decoderFormat, const std::string &name, int sequence)
{
    // Only a positive result counts as success; zero and negative results both become false.
    return m_core.link().RegisterOrbaLoco(decoderAddress, decoderFormat, kNoThrottle, name, sequence) > 0;
}

void DeskLocos::setSlotSequence(int slot, int sequence) { m_core.link().orbaSlot(slot).sequence = sequence; }

// The slot is not range checked here, unlike in queueSlotCommand, so callers must not pass
// kNoSlot.
void DeskLocos::setSlotOwner(int slot, int throttle) { m_core.link().orbaSlot(slot).owner = uint8_t(throttle); }

void DeskLocos::serveDelayedResets() { m_core.evaluator().ServeDelayedInputs(); }

// ---------------------------------------------------------------- AutoDriveHost

int DeskLocos::routeState(int route) const
{
    const auto &routes = m_core.layout().routes;
    // Route numbers start at 1 and index the vector directly, so with 5 elements routes 1 to 4 are
    // valid. An unknown route gives -1. The size_t cast is reached only once the number is known
    // to be positive.
    return route >= 1 && size_t(route) < routes.size() ? routes[size_t(route)].state : -1;
}

void DeskLocos::acknowledgeRefusal(int route)
{
    auto &routes = m_core.layout().routes;
    if (route >= 1 && size_t(route) < routes.size())
        m_core.interlocking().acknowledgeRefusal(routes[size_t(route)]);
}

int DeskLocos::routeTargetBlock(int route) const
{
    const auto &routes = m_core.layout().routes;
    if (route < 1 || size_t(route) >= routes.size())
        return 0;
    const diagram::Route &r = routes[size_t(route)];
    // A route without a last block ends in its first: last 0 and first 7 give 7. The result 0
    // means no target block, as for an unknown route.
    return r.lastBlock != 0 ? r.lastBlock : r.firstBlock;
}

std::string DeskLocos::routeRequester(int route) const
{
    const auto &routes = m_core.layout().routes;
    return route >= 1 && size_t(route) < routes.size() ? routes[size_t(route)].requester : std::string();
}

// The result has meaning only when activating, where exactly 1 counts as granted. With activate
// false the request is passed on and the answer is false regardless of its outcome.
bool DeskLocos::requestRoute(int route, bool activate, const std::string &loco)
{
    if (activate)
        return m_core.routes().RequestRouteForAutoRun(route, loco) == 1;
    m_core.routes().RequestRouteActivation(route, 0, 1, loco, 1);
    return false;
}

// An unknown block, or one without a bit from 1 to 8, is reported as not occupied.
bool DeskLocos::blockOccupied(int block) const
{
    const auto &blocks = m_core.layout().blocks;
    if (block < 1 || size_t(block) >= blocks.size())
        return false;
    const diagram::Block &b = blocks[size_t(block)];
    if (b.bit < 1 || b.bit > 8)
        return false;
    // Bits are numbered from 1, so bit 3 shifts by 2, and a bus byte of 4 then reads as occupied.
    return (m_core.link().image().get(b.busLine, b.address) >> (b.bit - 1)) & 1;
}

void DeskLocos::writeOperationLog(const std::string &text) { m_core.log().WriteOperationLog(text); }

automation::AutoDriveSettings DeskLocos::autoDriveSettings() const
{
    // The preference file holds each value as a signed byte.
    const auto &d = m_core.deskPrefs().autoDrive;
    // The int8_t casts restore the sign: a stored 255 is read as -1. The block setting is turned
    // into a step first, and the step goes last in the positional list below.
    const int blockStep = buslink::autoRunBlockStep(int8_t(d.blockRoute));
    return {int8_t(d.waitTime), int8_t(d.startSpeed), int8_t(d.startRoute), int8_t(d.startDelay), int8_t(d.brakeDelay),
            blockStep};
}

// ---------------------------------------------------------------- LocoCommandServices

std::string DeskLocos::uiText(int number) const { return m_core.texts().uiText(number); }

// Points into the core's own layout, so it is never null and the caller must not delete it.
const diagram::Layout *DeskLocos::layout() const { return &m_core.layout(); }

bool DeskLocos::objectLogFollowsLoco(const std::string &name) const
{
    return m_core.monitors().objectProtocol().followsLoco(name);
}

void DeskLocos::logObjectEvent(const buslink::TraceText &text) { m_core.monitors().objectProtocol().logEvent(text); }

bool DeskLocos::soundAvailable() const { return m_core.timetable().soundAvailable(); }

void DeskLocos::playWhistle(const std::string &file) { m_core.timetable().playSound(file, false); }

int DeskLocos::locoDelaySetting() const { return m_core.generalPrefs().lDelay; }

void DeskLocos::openLocoNameWindow(int sequence) { m_core.timetable().locoNameWanted(sequence); }

// ---------------------------------------------------------------- LocoSlotHost

bool DeskLocos::sequenceLogOnPending(int sequence) const { return m_timetableLocos->logOnPending(sequence); }

void DeskLocos::sequenceLoggedOn(int sequence, int slot) { m_timetableLocos->sequenceLoggedOn(sequence, slot); }

void DeskLocos::sequenceLogOnRefused(int sequence) { m_timetableLocos->sequenceLogOnRefused(sequence); }

bool DeskLocos::throttleWindowExists(int t) const { return m_throttles->throttleWindowExists(t); }

bool DeskLocos::throttleActive(int t) const { return m_throttles->throttleInUse(t); }

int DeskLocos::throttleSlot(int t) const { return m_throttles->throttleSlot(t); }

void DeskLocos::assignThrottleSlot(int t, int slot, const std::string &name) { m_throttles->assignThrottleSlot(t, slot, name); }

void DeskLocos::setThrottleSlot(int t, int slot) { m_throttles->setThrottleSlot(t, slot); }

void DeskLocos::clearThrottleSlot(int t) { m_throttles->clearThrottleSlot(t); }

void DeskLocos::showSlotValue(int t, int slot, int code, int value, bool halt)
{
    m_throttles->showSlotValue(t, slot, code, value, halt);
}

void DeskLocos::showLocoPicture(int t) { m_throttles->showLocoPicture(t); }

void DeskLocos::refreshThrottles() { m_throttles->RefreshThrottle(); }

int DeskLocos::throttleOfCurrentRamp() const { return m_throttles->throttleOfCurrentRamp(); }

} // namespace opsdesk
