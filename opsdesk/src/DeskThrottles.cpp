#include "opsdesk/DeskThrottles.h"

#include "buslink/StationAddresses.h"

#include "opsdesk/DeskCore.h"
#include "opsdesk/ThrottleGauge.h"

#include "automation/DecoderFormats.h"
#include "buslink/AddressIndex.h"
#include "buslink/EvaluationHosts.h"
#include "buslink/LinkTypes.h"
#include "common/ReadProblem.h"
#include "common/TextLines.h"
#include "common/Val.h"

#include <algorithm>
#include <cstdio>

namespace opsdesk {

namespace {

// Marks a bus write as coming from a throttle; writeLocoByte gives the same mark to dropWritesTo
// when a newer loco byte replaces a waiting one.
constexpr int kOriginThrottle = 4;
constexpr int kHighestSx1Address = 111;
// The conflict of an SX1 loco on one of the command station's registers.
constexpr int kStationRegistersText = 1222;
// This format takes the throttle's steps unshifted. For the other slot formats step 1 is the
// emergency halt, so their driving steps start at 2.
constexpr int kSx2Format = 1;
// The wait between the emergency halt and the speed 0 sent after it; slotKey ignores speed keys
// during this time.
constexpr int64_t kSlotStopMs = 3000;
// Multiplied by the throttle's delay it gives the stand before the loco starts the other way:
// delay 10 waits 700 ms, delay 0 not at all.
constexpr int64_t kReversalPauseMsPerDelay = 70;

// Keys 16 to 31 are handled as well although they have no name here: they are the function keys,
// and their bit is worked out from the number.
enum Key : int {
    KeyForward = 49, KeyBackward = 50, KeyLightOn = 51, KeyLightOff = 52, KeyHornOn = 53, KeyHornOff = 54,
    KeyStop = 55, KeySpeed = 56, KeyDecouple = 138
};


// The decoupler key's log lines (%1 the loco).
constexpr int kStillMovingText = 183;
// Logged when the decoupling run is started; the text above is logged instead when the loco byte
// still holds a speed.
constexpr int kDecouplingText = 184;

std::string kmhText(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

// Throttles count from 1, which leaves 0 free as the "none" answer of the throttleOn... searches.
bool validThrottle(int n)
{
    return n >= 1 && n <= throttle::kCount;
}

// The km/h of a decoder step, by the speeds the automatic run drives the loco with (its speed
// table, or without one its top speed spread over the steps): the value of the throttle step
// that sends it; between two throttle steps the value in between, in proportion; above the
// format's top step the top speed, below the first step the speed of step 0.
double speedOfDecoderStep(const automation::LocoEntry &loco, int decoderStep)
{
    const automation::DecoderFormat *f = automation::decoderFormat(loco.decoderFormat);
    const std::array<double, 32> k = buslink::drivingSpeeds(loco);
    // Format 0 is an SX1 loco: its decoder steps are the throttle steps, so the speed table is
    // read directly and a step outside 0 to 31 counts as 0 km/h.
    if (!f || loco.decoderFormat == 0)
        return decoderStep >= 0 && decoderStep <= 31 ? k[size_t(decoderStep)] : 0.0;
    // After the loop, below is the last throttle step that sends less than decoderStep and above
    // the first that sends more; 0 means there is none. Map entries of 0 are passed over, as they
    // send no step to compare with.
    int below = 0, above = 0;
    for (int j = 1; j <= 31; ++j) {
        const int entry = f->stepMap[size_t(j)];
        if (entry == 0)
            continue;
        if (entry == decoderStep)
            return k[size_t(j)];
        if (entry < decoderStep)
            below = j;
        else if (above == 0)
            above = j;
    }
    // No throttle step sends less, so there is no lower point to work from.
    if (below == 0)
        return k[0];
    if (above == 0)
        return k[size_t(below)];
    const double low = f->stepMap[size_t(below)], high = f->stepMap[size_t(above)];
    // If throttle step 3 sends decoder step 4 at 10 km/h and throttle step 4 sends 8 at 20 km/h,
    // decoder step 5 gives 10 + 10 * (5 - 4) / (8 - 4) = 12.5 km/h.
    const double v = k[size_t(below)] + (k[size_t(below + 1)] - k[size_t(below)]) * (decoderStep - low) / (high - low);
    return std::max(0.0, v);
}

} // namespace

DeskThrottles::DeskThrottles(DeskCore &core, DeskLocos &locos) : m_core(core), m_locos(locos) {}

// A number out of range gets the shared spare record, so callers may read and write without a
// check. What is left in the spare is not tied to a throttle, and publish refuses such numbers.
Throttle &DeskThrottles::record(int n)
{
    return validThrottle(n) ? m_records[size_t(n)] : m_spare;
}

const Throttle &DeskThrottles::record(int n) const
{
    return validThrottle(n) ? m_records[size_t(n)] : m_spare;
}

std::string DeskThrottles::prefix(int n) const
{
    return " R: " + common::zeroPadded(n, 2);
}

// The entry is looked up by name at each use, so a changed loco list takes effect at once; null
// means no loco is set or its name is no longer in the list.
const automation::LocoEntry *DeskThrottles::loco(const Throttle &t) const
{
    return t.locoName.empty() ? nullptr : m_core.locos().find(t.locoName);
}

bool DeskThrottles::whistleExists(const std::string &sound) const
{
    return !sound.empty() && !findSoundFile(m_core.dataFolder(), sound).empty();
}

// Needs a valid n: the record would fall back to the spare one, but the shift takes n as it is.
// Bit n, not n - 1, stands for the throttle, so opening throttle 3 sets the value 8.
void DeskThrottles::setOpen(int n, bool open)
{
    Throttle &t = record(n);
    t.open = open;
    uint32_t &mask = m_core.evaluationSettings().regMask;
    mask = open ? mask | (1u << n) : mask & ~(1u << n);
}

void DeskThrottles::setTitle(int n, const std::string &title)
{
    record(n).title = title;
}

// The view is built anew from the whole record, so a caller changes its fields first and publishes
// last. Without a sink the record still changes and the view is dropped.
void DeskThrottles::publish(int n, bool stepControls, bool relayout)
{
    if (!m_sink || !validThrottle(n))
        return;
    const Throttle &t = record(n);
    ThrottleView v;
    v.throttle = n;
    v.title = t.title;
    v.locoName = t.locoName;
    v.used = t.used;
    v.slotLoco = t.slotLoco != 0;
    v.address = t.address;
    v.decoderFormat = t.decoderFormat;
    v.topStep = throttle::topStepOf(t.decoderFormat);
    v.shownStep = t.shownStep;
    v.halt = t.halt;
    v.stepControls = stepControls;
    v.direction = t.direction;
    v.light = t.light;
    v.horn = t.horn;
    v.coupling = t.coupling;
    v.functions1 = t.functions1;
    v.functions2 = t.functions2;
    v.whistle = t.whistle;
    v.pictureEnabled = !t.pictureFile.empty();
    v.comboEnabled = t.comboEnabled;
    v.susiFree = t.susiFree;
    v.ramping = t.rampId != 0;
    v.targetStep = t.targetStep;
    v.maxStep = t.maxStep;
    v.factor = throttle::factorOf(t.decoderFormat);
    v.delay = t.delay;
    v.pictureFile = t.pictureFile;
    v.relayout = relayout;
    // Speeds and km/h need the list entry; without one they keep the view's initial values.
    if (const automation::LocoEntry *entry = loco(t)) {
        v.speeds = buslink::drivingSpeeds(*entry);
        v.kmh = kmhText(speedOfDecoderStep(*entry, t.shownStep));
    }
    m_sink->throttleChanged(v);
}

// ---------------------------------------------------------------- commands

bool DeskThrottles::execute(const WorkerCommand &c)
{
    switch (c.code) {
    case cmd::ThrottleKey:
        HandleLocoFunctionKey(c.a1, c.a2, c.a3);
        return true;
    case cmd::StopThrottleRamp:
        StopThrottleRamp(c.a1);
        return true;
    case cmd::ThrottleRampToZero:
        SetThrottleSpeedTarget(c.a1, 0);
        return true;
    case cmd::AssignThrottle:
        // The text is kept as typed, even when no such loco exists; RefreshThrottle assigns from
        // it later.
        record(c.a1).field = c.s2;
        AssignThrottleLoco(c.a1, c.s2);
        return true;
    case cmd::CloseThrottle:
        ReleaseLocoAddress(c.a1, true);
        return true;
    case cmd::ThrottleWhistle: {
        if (const automation::LocoEntry *entry = loco(record(c.a1)); entry && !entry->hornSound.empty())
            m_locos.playWhistle(entry->hornSound);
        return true;
    }
    case cmd::ThrottleRunTimes:
        sendRunTimes(c.a1);
        return true;
    case cmd::ThrottlePicture:
    case cmd::ThrottleFunctionKeys:
    case cmd::ThrottleSpeedometer: {
        if (!validThrottle(c.a1))
            return true;
        Throttle &t = record(c.a1);
        // A reference to the one flag the command means, so the three commands can share the lines
        // below.
        bool &shown = c.code == cmd::ThrottlePicture        ? t.pictureShown
                      : c.code == cmd::ThrottleFunctionKeys ? t.functionKeysShown
                                                            : t.speedometerShown;
        shown = c.a2 != 0;
        // The function byte may have changed on the bus while the keys were hidden, so it is read
        // afresh. A slot loco is left out because its functions do not lie in the byte after its
        // address.
        if (c.code == cmd::ThrottleFunctionKeys && !t.slotLoco && t.used)
            t.functions1 = m_core.link().image().get(0, t.address + 1);
        publish(c.a1, false, true);
        return true;
    }
    case cmd::ThrottleDelay: {
        // This command carries the delay in a1 and the throttle in a2, the reverse of the commands
        // around it.
        Throttle &t = record(c.a2);
        t.delay = std::clamp(c.a1, 0, 255);
        // A ramp already under way has its own copy of the delay, which must follow or the change
        // would wait for the next ramp.
        if (automation::SpeedRamp *r = m_locos.ramps().ramp(t.rampId))
            r->delay = t.delay;
        return true;
    }
    case cmd::ThrottleSpeedTarget:
        SetThrottleSpeedTarget(c.a1, c.a2);
        return true;
    case cmd::ThrottleOpened: {
        if (!validThrottle(c.a1))
            return true;
        Throttle &t = record(c.a1);
        setOpen(c.a1, true);
        t.delay = std::clamp(c.a2, 0, 255);
        t.delayActive = c.a3 != 0;
        // a4 packs three switches: 5, for example, shows the picture and the speedometer but not
        // the function keys.
        t.pictureShown = (c.a4 & 1) != 0;
        t.functionKeysShown = (c.a4 & 2) != 0;
        t.speedometerShown = (c.a4 & 4) != 0;
        t.title = prefix(c.a1);
        t.field = c.s2;
        // A name that is not in the list still opens the window, just without a loco.
        if (!c.s2.empty() && m_core.locos().find(c.s2))
            AssignThrottleLoco(c.a1, c.s2);
        else
            publish(c.a1, true, true);
        return true;
    }
    case cmd::ThrottleDelayActive: {
        Throttle &t = record(c.a1);
        t.delayActive = c.a2 != 0;
        // Switching the delay on only takes over its value. Switching it off sends the step in a4
        // at once as a speed key, so the loco goes straight to what the control shows.
        if (t.delayActive)
            t.delay = std::clamp(c.a3, 0, 255);
        else
            HandleLocoFunctionKey(c.a4, c.a1, KeySpeed);
        publish(c.a1);
        return true;
    }
    case cmd::ThrottleDirection: {
        // Moving: brake to 0, reverse, and start again to the former step; standing: reverse.
        Throttle &t = record(c.a1);
        if (!t.used)
            return true;
        if (t.shownStep != 0) {
            // The phase and the step to return to are noted before braking starts, because the
            // ramp brings shownStep down to 0. throttleRampFinished carries on from here.
            t.reversalPhase = 1;
            t.savedStep = t.shownStep;
            SetThrottleSpeedTarget(c.a1, 0);
        } else {
            // The key opposite to the present direction is sent; direction true means backwards.
            HandleLocoFunctionKey(0, c.a1, t.direction ? KeyForward : KeyBackward);
        }
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------- assignment

DeskThrottles::Conflict DeskThrottles::addressConflict(int n, int address) const
{
    const auto &index = m_core.addressIndex();
    const auto &texts = m_core.texts();
    // The command station's registers are never a loco byte.
    if (buslink::stationKeepsAddress(0, address, buslink::locoLineOnStation(m_core.generalPrefs())))
        return {texts.uiText(kStationRegistersText), 0};
    for (int bit = 0; bit < buslink::AddressIndex::Bits; ++bit) {
        for (const buslink::AddressAssignment &e : index.cell(0, address, bit)) {
            switch (e.kind) {
            case buslink::KindThrottleLoco:
            case buslink::KindThrottleFunction:
                if (e.number != n)
                    return {" R", e.number};
                break;
            // The loco list's own bytes and the delayed decoupler input give way to a throttle.
            case buslink::KindLocoEntry:
            case buslink::KindDelayedInput:
                break;
            case buslink::KindBlock:
                return {texts.uiText(202), e.number};
            case buslink::KindTurnout:
            case buslink::KindTurnoutFeedback:
                return {texts.uiText(203), e.number};
            case buslink::KindSignal:
                return {texts.uiText(205), e.number};
            case buslink::KindMultiButton:
                return {texts.uiText(206), e.number};
            case buslink::KindPushButton:
                // The barrier test comes before the turntable test, which has no upper limit and
                // would otherwise take barrier buttons too wherever their numbers lie higher. The
                // first barrier button is FirstBarrierButton + 1 and shows as 1.
                if (e.number > diagram::FirstBarrierButton)
                    return {texts.uiText(707) + " " + std::to_string(e.number - diagram::FirstBarrierButton), 0};
                // Five buttons belong to one turntable: offsets 0 to 4 give number 1, offset 7
                // gives 7 / 5 + 1 = 2.
                if (e.number >= diagram::FirstTurntableButton)
                    return {texts.uiText(209) + " " + std::to_string((e.number - diagram::FirstTurntableButton) / 5 + 1), 0};
                return {texts.uiText(206), e.number};
            case buslink::KindLed:
                return {texts.uiText(208), e.number};
            case buslink::KindTurntable:
                return {texts.uiText(209), e.number};
            default:
                return {texts.uiText(206), e.number};
            }
        }
    }
    return {};
}

void DeskThrottles::AssignThrottleLoco(int n, const std::string &requested)
{
    if (!validThrottle(n))
        return;
    Throttle &t = record(n);
    // A trimmed copy is needed, not a reference: RefreshThrottle passes the record's own field,
    // which the reset for an empty name overwrites.
    const std::string name = common::trim(requested);
    auto &link = m_core.link();

    // 1. The previous loco is freed.
    if (t.used) {
        if (t.slotLoco) {
            if (t.slot >= 0 && t.slot <= 31) {
                buslink::OrbaSlot &s = link.orbaSlot(t.slot);
                if (m_locos.timetableLocos().sequenceOnSlot(t.slot)) {
                    // A sequence still drives the loco on it: the slot stays with the sequence.
                    s.owner = 255;
                } else {
                    // Nothing still waiting for the slot goes out after its release: the station
                    // may give the slot to the next loco logged on.
                    const int slot = t.slot;
                    // The purge runs before the release is queued, so it cannot remove the release
                    // itself.
                    link.editOrbaCommands([slot](std::deque<buslink::OrbaCommandEntry> &queue) {
                        std::erase_if(queue, [&](const buslink::OrbaCommandEntry &e) { return e.code >= 3 && e.slot == slot; });
                    });
                    m_locos.queueSlotCommand(automation::SlotRelease, t.slot, 0, n);
                    s.locoAddress = 10000;
                    s.addressHigh = 255;
                    s.addressLow = 255;
                    s.inUse = 0;
                    s.owner = 255;
                }
            }
        }
        // Unused from here on; it is set again at the end of the SX1 branch or by
        // assignThrottleSlot, so a failed assignment leaves a throttle that ignores its keys.
        t.used = false;
    }
    t.slot = automation::kNoSlot;
    // The window stays open, hence false. The cells must be given back before the new loco's byte
    // is bound, or the old address would stay occupied.
    ReleaseLocoAddress(n, false);
    t.title = prefix(n);

    // 2. An empty field: no loco.
    if (name.empty()) {
        // The window's own settings stay; the loco's values go.
        Throttle cleared;
        // field is not among the kept values, so a later RefreshThrottle finds no name to assign.
        cleared.open = t.open;
        cleared.delay = t.delay;
        cleared.delayActive = t.delayActive;
        cleared.pictureShown = t.pictureShown;
        cleared.functionKeysShown = t.functionKeysShown;
        cleared.speedometerShown = t.speedometerShown;
        cleared.title = prefix(n);
        t = cleared;
        publish(n, true, true);
        return;
    }

    // 3. The loco of the list.
    const automation::LocoEntry *entry = m_core.locos().find(name);
    // An unknown name ends here with the plain prefix as title and the throttle unused.
    if (!entry) {
        publish(n);
        return;
    }
    t.decoderFormat = entry->decoderFormat;
    t.rampId = 0;
    t.reversalPhase = 0;
    t.shownStep = 0;
    t.halt = false;
    t.slotStopTime = 0;
    t.displayHoldOff = 0;
    t.keyHoldOff = 0;
    t.functions1 = t.functions2 = 0;
    t.pictureFile = entry->pictureFile;
    t.coupling = entry->electricCoupling;
    t.maxStep = 0;
    t.susiFree = false;
    t.lightGroup = 0;
    // The name is filled in again only after the log-on was accepted or the SX1 address was found
    // free, so throttleWithLoco does not find a refused loco.
    t.locoName.clear();
    t.whistle = whistleExists(entry->hornSound) && m_core.sound().available();
    // A delay of 2 or more counts as the user's choice and stays. With delay 1 and a loco delay of
    // 6 the throttle gets 6; with delay 5 it keeps 5.
    if (t.delay < 2)
        t.delay = entry->ownDelay;

    // 4. A slot loco is logged on at the command station; it becomes used with the answer.
    if (entry->decoderFormat != 0) {
        // slotLoco holds the decoder format, and its being non-zero is what marks a slot loco
        // everywhere else.
        t.slotLoco = entry->decoderFormat;
        t.address = entry->decoderAddress;
        // Group 1 means the step mode still has to be sent; slotKey does that with the first key
        // and moves on to 2. Other decoders stay at 0.
        if (throttle::topStepOf(entry->decoderFormat) == 14)
            t.lightGroup = 1;
        const automation::DecoderFormat *f = automation::decoderFormat(entry->decoderFormat);
        if (link.RegisterOrbaLoco(t.address, entry->decoderFormat, n, name, 0) > 0) {
            t.title = prefix(n) + ", A: " + throttle::titleAddress(t.address, entry->decoderFormat) +
                      ", S: " + (f ? f->shortName : "");
            t.locoName = name;
        }
        publish(n, true, true);
        return;
    }

    // 5. An SX1 loco takes the eight bits of its address, and the next byte for its functions
    // when that one is free.
    t.slotLoco = 0;
    const int address = entry->sxAddress;
    // The range is tested first, so addressConflict is not asked about an address such as 0 or
    // 112; the bad address itself becomes the number in the message.
    const Conflict conflict = address >= 1 && address <= kHighestSx1Address
                                  ? addressConflict(n, address)
                                  : Conflict{m_core.texts().uiText(279), address};
    if (conflict.found()) {
        // A refused loco gets address 0, which keeps the throttle out of the address searches and
        // the rebinding.
        t.used = false;
        t.address = 0;
        t.whistle = false;
        std::string text = " - " + m_core.texts().uiText(287) + conflict.text;
        if (conflict.number != 0)
            text += " " + std::to_string(conflict.number);
        t.title = prefix(n) + "(" + text + ")";
        m_core.log().WriteOperationLog(prefix(n) + " " + name + "  (" + m_core.texts().uiText(227) + " " +
                                       common::zeroPadded(address, 2) + ") " + m_core.texts().uiText(228) + " " +
                                       conflict.text);
        publish(n, true, true);
        return;
    }
    // The functions need the whole next byte: a single entry on one of its bits, of whatever kind,
    // rules it out. That is stricter than the test of the loco byte. Address 111 has no next byte
    // in range and so gets no functions.
    bool nextFree = address + 1 <= kHighestSx1Address &&
                    buslink::throttleMayWrite(0, address + 1, buslink::locoLineOnStation(m_core.generalPrefs()));
    for (int bit = 0; nextFree && bit < buslink::AddressIndex::Bits; ++bit)
        if (m_core.addressIndex().count(0, address + 1, bit) > 0)
            nextFree = false;
    link.lineLocks().set(0, address, 0);
    m_core.addressIndex().bindThrottle(n, 0, address, entry->electricCoupling, nextFree);
    t.susiFree = nextFree;

    std::string title = prefix(n) + "," + m_core.texts().uiText(259) + common::zeroPadded(address, 2);
    t.maxStep = throttle::maxStepOf(buslink::drivingSpeeds(*entry), entry->topSpeed);
    if (t.maxStep >= 1)
        title += ", " + m_core.texts().uiText(288) + std::to_string(entry->topSpeed) + m_core.texts().uiText(289) +
                 std::to_string(t.maxStep);
    if (t.susiFree)
        title += ", " + m_core.texts().uiText(286);
    t.title = title;
    // The record is completed before ShowThrottleSpeed, which publishes too and would otherwise
    // send a half-filled view.
    t.used = true;
    t.address = address;
    t.locoName = name;
    t.functions1 = link.image().get(0, address + 1);
    // Direction, light, horn and step are taken from the byte already on the bus, so assigning a
    // loco that is moving does not change how it runs.
    ShowThrottleSpeed(n, address, 1, 1);
    publish(n, true, true);
}

void DeskThrottles::ReleaseLocoAddress(int n, bool clearMask)
{
    if (!validThrottle(n))
        return;
    // Closing the window ends the throttle's use as well; a mere change of loco passes false and
    // gives back the cells only.
    if (clearMask) {
        setOpen(n, false);
        record(n).used = false;
    }
    // The cells the throttle took get their former entries back.
    m_core.addressIndex().releaseThrottle(n);
}

void DeskThrottles::rebindAfterLayoutSwitch()
{
    // The address index was built anew for the new layout: every throttle that drives an
    // SX1 loco takes its loco's bytes again.
    for (int n = 1; n <= throttle::kCount; ++n) {
        const Throttle &t = record(n);
        if (t.open && t.used && t.slotLoco == 0 && t.address >= 1 && t.address <= kHighestSx1Address)
            m_core.addressIndex().bindThrottle(n, 0, t.address, t.coupling, t.susiFree);
    }
}

// Logs the slot locos on again from the typed names. The used flag is not asked, so a loco whose
// earlier log-on failed gets another try; SX1 locos need no log-on and are left alone.
void DeskThrottles::RefreshThrottle()
{
    for (int n = 1; n <= throttle::kCount; ++n) {
        const Throttle &t = record(n);
        if (t.open && t.slotLoco && !t.field.empty())
            AssignThrottleLoco(n, t.field);
    }
}

// ---------------------------------------------------------------- keys

void DeskThrottles::HandleLocoFunctionKey(int value, int n, int key)
{
    if (!validThrottle(n) || !m_core.link().busLine(0).enabled)
        return;
    Throttle &t = record(n);
    if (!t.used)
        return;
    if (t.slotLoco)
        slotKey(t, n, value, key);
    else
        sx1Key(t, n, value, key);
}

void DeskThrottles::dropQueued(int slot, int code)
{
    m_core.link().editOrbaCommands([&](std::deque<buslink::OrbaCommandEntry> &queue) {
        std::erase_if(queue, [&](const buslink::OrbaCommandEntry &e) { return e.slot == slot && e.code == code; });
    });
}

void DeskThrottles::slotKey(Throttle &t, int n, int value, int key)
{
    const int64_t now = m_core.clock().nowMs();
    // Keys that arrive during the hold-off are lost, not kept for later.
    if (t.keyHoldOff != 0) {
        if (now < t.keyHoldOff)
            return;
        t.keyHoldOff = 0;
    }
    if (t.slot < 0 || t.slot > 31)
        return;
    // Each table covers 16 slots: slot 20 is row 4 of table 1. The bytes are read at key time
    // because a function command carries all eight bits, and the other seven must go out
    // unchanged.
    const buslink::SlotTable &table = m_core.link().currentSlotTable(t.slot / 16);
    auto slotByte = [&](int column) { return int(table[size_t(buslink::slotByte(column, t.slot % 16))]); };
    const int lightByte = slotByte(2);
    const int functions1 = slotByte(4);
    const int functions2 = slotByte(5);
    // Once the step mode is sent, its bit 0 must accompany every light command: light on is then 3
    // and light off 1, instead of 2 and 0.
    const int lowBit = t.lightGroup == 2 ? 1 : 0;

    int code = 0, out = 0;
    // Key 18 is bit 2, value 4, of the first function byte; key 26 is the same bit of the second
    // one.
    if (key >= 16 && key <= 23) {
        const int bit = 1 << (key - 16);
        code = 6;
        out = value ? functions1 | bit : functions1 & ~bit;
    } else if (key >= 24 && key <= 31) {
        const int bit = 1 << (key - 24);
        code = 7;
        out = value ? functions2 | bit : functions2 & ~bit;
    } else {
        switch (key) {
        case KeyForward:
        case KeyBackward:
            code = automation::SlotDirection;
            out = key == KeyBackward ? 128 : 0;
            t.direction = key == KeyBackward;
            break;
        case KeyLightOn:
        case KeyLightOff:
            t.light = key == KeyLightOn;
            code = automation::SlotLight;
            out = (t.light ? 2 : 0) + lowBit;
            break;
        case KeyHornOn:
        case KeyHornOff:
            t.horn = key == KeyHornOn;
            code = automation::SlotFunctions;
            out = t.horn ? functions1 | 1 : functions1 & 0xFE;
            break;
        case KeyStop:
            code = automation::SlotSpeed;
            if (t.decoderFormat == 0 || t.decoderFormat == kSx2Format) {
                out = 0;
            } else {
                // Step 1 is a DCC or Motorola decoder's emergency halt; speed 0 follows later.
                out = 1;
                t.slotStopTime = now + kSlotStopMs;
            }
            t.shownStep = 0;
            break;
        case KeySpeed: {
            out = value;
            // Skips the emergency halt step: throttle step 5 goes out as 6, while 0 stays 0.
            if (t.decoderFormat != kSx2Format && out > 0)
                ++out;
            // The speed 0 after the emergency halt is still to come; a speed sent now would be
            // overridden by it.
            if (t.slotStopTime > now)
                return;
            // The table already holds this speed, so no command is needed. The top bit is masked
            // off because it is not part of the speed.
            if (out == (slotByte(3) & 0x7F))
                return;
            code = automation::SlotSpeed;
            t.shownStep = value;
            break;
        }
        default:
            return;
        }
    }
    // A newer command of the same kind replaces one that has not left yet.
    if (key == KeySpeed)
        dropQueued(t.slot, automation::SlotSpeed);
    else if (key == KeyForward || key == KeyBackward)
        dropQueued(t.slot, automation::SlotDirection);
    else if (key == KeyLightOn || key == KeyLightOff)
        dropQueued(t.slot, automation::SlotLight);

    bool mainCommand = true;
    // For a function key with light byte 2 the first command is (2 & 2) | 1 = 3, which sets the
    // mode and keeps the light, and the function command follows. A light key is already contained
    // in that first command, so no second one is sent.
    if (t.lightGroup == 1) {
        // A 14-step decoder learns its step mode with the first command after the log-on.
        const int first = key == KeyLightOn ? 3 : key == KeyLightOff ? 1 : (lightByte & 2) | 1;
        m_locos.queueSlotCommand(automation::SlotLight, t.slot, first, n);
        t.lightGroup = 2;
        mainCommand = key != KeyLightOn && key != KeyLightOff;
    }
    if (mainCommand)
        m_locos.queueSlotCommand(code, t.slot, out, n);
    if (!t.delayActive && code == automation::SlotSpeed)
        m_core.link().setSlotHoldOff(t.slot, now + 50);
    if (key >= 16 && key <= 23)
        t.functions1 = out;
    else if (key >= 24 && key <= 31)
        t.functions2 = out;
    publish(n);
}

void DeskThrottles::writeLocoByte(int n, int address, int value, bool susi, bool speedKey)
{
    auto &link = m_core.link();
    // A newer loco byte makes the throttle's waiting ones pointless. The function byte at address
    // + 1 is written without dropping earlier writes.
    if (!susi)
        link.dropWritesTo(0, address, kOriginThrottle);
    const buslink::BusWrite write{0, susi ? address + 1 : address, value, kOriginThrottle};
    m_locos.writeLocoLineByte(write, buslink::operatorRequest(), buslink::LineByte::Evaluated);
    // Comes before the new hold-off below is set, so that hold does not suppress the refresh for
    // this very write.
    locoByteWritten(susi ? address + 1 : address);
    Throttle &t = record(n);
    if (susi || t.delayActive)
        return;
    // For a short time after a speed key the display does not follow the bus, so an older byte
    // coming in cannot pull the control back. Other keys end the hold at once.
    if (speedKey)
        t.displayHoldOff = m_core.clock().nowMs() + (link.stationPresent() ? 80 : 250);
    else
        t.displayHoldOff = 0;
}

void DeskThrottles::sx1Key(Throttle &t, int n, int value, int key)
{
    const int address = t.address;
    if (address < 1 || address > kHighestSx1Address) {
        m_core.log().WriteOperationLog(m_core.texts().uiText(201) + " " + std::to_string(n) + " " +
                                       m_core.texts().uiText(279) + std::to_string(address));
        return;
    }
    const auto &image = m_core.link().image();
    // The present byte is the base, because speed, direction, light and horn share it and a key
    // must change its own part only.
    int byte = image.get(0, address);
    int susi = image.get(0, address + 1);
    if (key >= 16 && key <= 31) {
        if (!t.susiFree)
            return;
        // Just one function byte exists here, so keys 16 and 24 both mean bit 0.
        const int bit = 1 << ((key - 16) % 8);
        susi = value ? susi | bit : susi & ~bit;
        t.functions1 = susi;
        writeLocoByte(n, address, susi, true, false);
        publish(n);
        return;
    }
    switch (key) {
    case KeyForward:
    case KeyBackward:
        // Both keys of a pair flip the bit the image holds, so the result depends on the byte and
        // not on which of the two was pressed: 0x25 becomes 0x05.
        byte ^= 0x20;
        break;
    case KeyLightOn:
    case KeyLightOff:
        byte ^= 0x40;
        break;
    case KeyHornOn:
    case KeyHornOff:
        byte ^= 0x80;
        break;
    case KeyStop:
        // The upper three bits stay: 0x6A, light on at step 10, becomes 0x60, light on and
        // standing.
        byte &= 0xE0;
        t.shownStep = 0;
        break;
    case KeySpeed:
        t.shownStep = std::clamp(value, 0, 31);
        // Step 12 put into 0x5F keeps the light bit 0x40 and gives 0x4C.
        byte = t.shownStep | (byte & 0xE0);
        break;
    case KeyDecouple:
        // Decoupling starts from a stand only, so a step in the low five bits refuses it. The run
        // takes over from there and no byte is written by this method.
        if (byte & 0x1F) {
            m_core.log().WriteOperationLog(
                common::fillPlaceholders(m_core.texts().uiText(kStillMovingText), {t.locoName}));
        } else {
            m_core.log().WriteOperationLog(
                common::fillPlaceholders(m_core.texts().uiText(kDecouplingText), {t.locoName}));
            m_locos.ramps().startDecouplingRun(t.locoName, address, byte, false);
        }
        return;
    default:
        return;
    }
    writeLocoByte(n, address, byte, false, key == KeySpeed);
}

// ---------------------------------------------------------------- ramps

void DeskThrottles::SetThrottleSpeedTarget(int n, int target)
{
    if (!validThrottle(n))
        return;
    Throttle &t = record(n);
    if (!t.used)
        return;
    const int top = throttle::topStepOf(t.decoderFormat);
    target = std::clamp(target, 0, top);
    // A slot loco is driven by slot and format, an SX1 loco by its address with no slot and format
    // 0. The returned id is the link to the ramp for later changes of delay or target.
    t.rampId = m_locos.ramps().startThrottleRamp(t.address, target, t.delay, n, t.slotLoco ? t.slot : automation::kNoSlot,
                                                 t.slotLoco ? t.decoderFormat : 0);
    t.targetStep = target;
    // Stays off until the ramp finishes, is taken over or is found gone by StopThrottleRamp.
    t.comboEnabled = false;
    publish(n);
}

void DeskThrottles::StopThrottleRamp(int n)
{
    if (!validThrottle(n))
        return;
    Throttle &t = record(n);
    // A running ramp is not removed but turned towards 0, so it still ends through
    // throttleRampFinished. The reversal phase is cleared first, or that end would start the loco
    // again the other way.
    if (automation::SpeedRamp *r = m_locos.ramps().ramp(t.rampId)) {
        r->target = 0;
        t.reversalPhase = 0;
        t.redraw = false;
        t.shownStep = 0;
    } else {
        // No ramp goes by the throttle's id, but others may still drive the same address; these
        // are removed.
        if (t.used)
            m_locos.ramps().removeRampsOf(t.address);
        t.rampId = 0;
        t.comboEnabled = true;
    }
    publish(n);
}

// Sends the speed 0 due after an emergency halt. The time is cleared before the command is queued,
// so each halt gets it once, and also when the slot has gone in the meantime.
void DeskThrottles::serveSlotStops()
{
    const int64_t now = m_core.clock().nowMs();
    for (int n = 1; n <= throttle::kCount; ++n) {
        Throttle &t = record(n);
        if (t.slotStopTime == 0 || t.slotStopTime > now)
            continue;
        t.slotStopTime = 0;
        if (t.slot >= 0 && t.slot <= 31)
            m_locos.queueSlotCommand(automation::SlotSpeed, t.slot, 0, n);
    }
}

bool DeskThrottles::slotStopsPending() const
{
    // The clock is not asked: a stop counts as pending until serveSlotStops has dealt with it,
    // even when its time is over.
    for (int n = 1; n <= throttle::kCount; ++n)
        if (record(n).slotStopTime != 0)
            return true;
    return false;
}

int DeskThrottles::throttleOnAddress(int address) const
{
    for (int n = 1; n <= throttle::kCount; ++n) {
        const Throttle &t = record(n);
        // Slot locos are skipped because their address is a decoder address, which may equal an
        // SX1 address without meaning the same loco.
        if (t.used && !t.slotLoco && t.address == address)
            return n;
    }
    return 0;
}

// With usedOnly false it also finds a throttle whose slot was set by setThrottleSlot but which is
// not yet in use.
int DeskThrottles::throttleOnSlot(int slot, bool usedOnly) const
{
    for (int n = 1; n <= throttle::kCount; ++n) {
        const Throttle &t = record(n);
        if (t.slot == slot && (t.used || !usedOnly))
            return n;
    }
    return 0;
}

int DeskThrottles::throttleWithLoco(const std::string &name) const
{
    // Throttles without a loco have an empty name, so an empty search name must not match.
    for (int n = 1; n <= throttle::kCount; ++n)
        if (record(n).open && !name.empty() && record(n).locoName == name)
            return n;
    return 0;
}

void DeskThrottles::rampStepShown(int n, int step, bool sx1)
{
    if (!validThrottle(n))
        return;
    Throttle &t = record(n);
    t.redraw = true;
    // For an SX1 loco the step argument is not used: the hold-off is lifted and the step is read
    // from the bus image.
    if (sx1) {
        t.displayHoldOff = 0;
        ShowThrottleSpeed(n, t.address, 0, 0);
        return;
    }
    // The station's step 1 is the emergency halt of decoders other than SX2.
    t.shownStep = t.decoderFormat != kSx2Format && step > 0 ? step - 1 : step;
    publish(n, !t.delayActive);
}

void DeskThrottles::throttleRampFinished(int n)
{
    if (!validThrottle(n))
        return;
    Throttle &t = record(n);
    // The finished ramp is forgotten first, since a reversal starts a new one below and stores its
    // id here.
    t.rampId = 0;
    t.comboEnabled = true;
    if (t.reversalPhase == 1) {
        // Standing now: the other direction, then back to the former step after a pause.
        HandleLocoFunctionKey(0, n, t.direction ? KeyForward : KeyBackward);
        const int saved = t.savedStep;
        SetThrottleSpeedTarget(n, saved);
        // Pushing the first step into the future makes the pause: delay 10 lets the loco stand for
        // 700 ms.
        if (automation::SpeedRamp *r = m_locos.ramps().ramp(t.rampId))
            r->dueTick = m_core.clock().nowMs() + int64_t(t.delay) * kReversalPauseMsPerDelay;
        // With phase 2 the next end of a ramp is the end of the whole reversal; left at 1, the
        // loco would turn round again after every run.
        t.reversalPhase = 2;
        t.savedStep = 0;
    } else if (t.reversalPhase == 2) {
        t.reversalPhase = 0;
        t.redraw = false;
    } else {
        t.redraw = false;
    }
    publish(n);
}

// The ramp now belongs to someone else, so the controls are freed without the steps of a finished
// ramp: no reversal and no new start.
void DeskThrottles::throttleRampTakenOver(int n)
{
    if (!validThrottle(n))
        return;
    Throttle &t = record(n);
    t.rampId = 0;
    t.comboEnabled = true;
    publish(n);
}

// Changes the shown target only; no ramp is started or altered.
void DeskThrottles::setThrottleTarget(int n, int step)
{
    record(n).targetStep = step;
    publish(n);
}

void DeskThrottles::holdThrottleKeys(int n, int64_t untilMs)
{
    // Checked for slot locos only; the keys of an SX1 loco do not look at it.
    record(n).keyHoldOff = untilMs;
}

// ---------------------------------------------------------------- displays

void DeskThrottles::ShowThrottleSpeed(int n, int address, int force, int forceFlags)
{
    (void)forceFlags;
    if (!validThrottle(n) || m_core.locos().locoCount() == 0)
        return;
    Throttle &t = record(n);
    const int byte = m_core.link().image().get(0, address);
    const buslink::LocoSpeed speed = buslink::locoSpeedOfByte(byte, 0);
    // The step is stored even during the hold-off, while the rest of the record and the publishing
    // wait for a later call after its end.
    t.shownStep = speed.step;
    const int64_t now = m_core.clock().nowMs();
    if (t.displayHoldOff != 0) {
        if (t.displayHoldOff > now)
            return;
        t.displayHoldOff = 0;
    }
    t.halt = false;
    t.direction = speed.backwards;
    t.light = (byte & 0x40) != 0;
    t.horn = (byte & 0x80) != 0;
    // With the delay active the step controls are left alone, unless the caller forces them as the
    // assignment does.
    publish(n, force != 0 || !t.delayActive);
}

void DeskThrottles::locoByteWritten(int address)
{
    // The evaluation leaves a byte alone that the image already holds, and the desk's own
    // writes put their value in the image first: the throttle follows them here.
    for (int n = 1; n <= throttle::kCount; ++n) {
        const Throttle &t = record(n);
        if (!t.used || t.slotLoco || t.address < 1)
            continue;
        if (address == t.address)
            ShowThrottleSpeed(n, address, 0, 0);
        else if (address == t.address + 1 && t.susiFree)
            ShowLocoFunctionIndicators(n);
    }
}

void DeskThrottles::ShowLocoFunctionIndicators(int n)
{
    Throttle &t = record(n);
    // A slot loco's functions come in through showSlotValue instead.
    if (!t.used || t.slotLoco)
        return;
    t.functions1 = m_core.link().image().get(0, t.address + 1);
    publish(n);
}

bool DeskThrottles::throttleInUse(int n) const
{
    return record(n).used;
}

// Returns the index in the loco list, counted from 0, so "none" has to be -1 here and not 0.
int DeskThrottles::throttleLoco(int n) const
{
    const Throttle &t = record(n);
    if (!t.used)
        return -1;
    const auto &entries = m_core.locos().entries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == t.locoName)
            return int(i);
    return -1;
}

// The window follows the bus through ShowThrottleSpeed, which the evaluation calls next;
// nothing else asks whether the bus or the throttle changed the byte.
void DeskThrottles::setThrottleChangedByBus(int) {}

bool DeskThrottles::throttleWindowExists(int n) const
{
    return record(n).open;
}

int DeskThrottles::throttleSlot(int n) const
{
    return record(n).slot;
}

// Completes the log-on begun in AssignThrottleLoco: from here on the throttle accepts keys for the
// loco.
void DeskThrottles::assignThrottleSlot(int n, int slot, const std::string &name)
{
    Throttle &t = record(n);
    t.slot = slot;
    t.used = true;
    t.locoName = name;
    publish(n, true, true);
}

// Sets the slot alone; the throttle does not become used by it.
void DeskThrottles::setThrottleSlot(int n, int slot)
{
    record(n).slot = slot;
}

// The loco goes but the window stays open, and field and slotLoco are kept, so RefreshThrottle can
// log the same loco on again.
void DeskThrottles::clearThrottleSlot(int n)
{
    Throttle &t = record(n);
    t.slot = automation::kNoSlot;
    t.used = false;
    t.locoName.clear();
    t.title = prefix(n);
    publish(n, true, true);
}

void DeskThrottles::showSlotValue(int n, int slot, int code, int value, bool halt)
{
    if (!validThrottle(n))
        return;
    Throttle &t = record(n);
    bool controls = false;
    switch (code) {
    case 1:
        // A halt reported by the station is followed up like the stop key: after the same wait
        // serveSlotStops sends speed 0.
        t.halt = halt;
        if (halt) {
            t.slotStopTime = m_core.clock().nowMs() + kSlotStopMs;
            t.shownStep = 0;
        } else {
            t.shownStep = value;
        }
        // Only a speed report may move the step controls, and not while the delay is active.
        controls = !t.delayActive;
        break;
    case 2:
        t.light = (value & 2) != 0;
        break;
    case 3:
        t.direction = value != 0;
        break;
    case 4:
        t.functions1 = value;
        // The horn is bit 0 of the first function byte, the bit slotKey sets for the horn keys.
        t.horn = (value & 1) != 0;
        break;
    case 5:
        t.functions2 = value;
        break;
    case 6: {
        // The slot number once at the end of the title: "  (5)".
        const std::string shown = "  (" + std::to_string(slot) + ")";
        // A repeated report must not append the number again. The length is tested first, because
        // the subtraction would wrap round for a shorter title.
        if (t.title.size() < shown.size() || t.title.compare(t.title.size() - shown.size(), shown.size(), shown) != 0)
            t.title += shown;
        break;
    }
    default:
        return;
    }
    publish(n, controls);
}

void DeskThrottles::showLocoPicture(int n)
{
    publish(n, false, true);
}

int DeskThrottles::throttleOfCurrentRamp() const
{
    const auto &ramps = m_locos.ramps().ramps();
    // The front ramp is taken as the current one; without ramps there is no throttle to name.
    if (ramps.empty())
        return 0;
    for (int n = 1; n <= throttle::kCount; ++n)
        if (record(n).used && record(n).slot == ramps.front().slot)
            return n;
    return 0;
}

void DeskThrottles::sendRunTimes(int n)
{
    if (!m_sink)
        return;
    const automation::LocoEntry *entry = loco(record(n));
    if (!entry)
        return;
    const auto &texts = m_core.texts();
    int64_t total = entry->runTime1;
    std::string thisRun = texts.uiText(651) + "\t" + texts.uiText(652);
    // The stored total does not yet contain the run in progress, so that is added for display and
    // not written back. Clock times are in milliseconds, totals in seconds: 3600 stored and 90500
    // ms under way give 90 for this run and 3690 in all.
    if (entry->runningSince > 0) {
        const int64_t running = (m_core.clock().nowMs() - entry->runningSince) / 1000;
        total += running;
        thisRun = texts.uiText(651) + "\t" + throttle::runTimeText(running, texts.uiText(throttle::kRunTimeText));
    }
    m_sink->throttleRunTimes(n, texts.uiText(650) + "\t" + throttle::runTimeText(total, texts.uiText(throttle::kRunTimeText)), thisRun);
}

} // namespace opsdesk
