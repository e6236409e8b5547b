/*
 * Serves the desk's monitor windows: bus monitor, SX monitor, address monitor, bus log, object
 * protocol and clock. Commands enter through execute; a click on a bit becomes a whole-byte write
 * through writeMonitorByte, which asks the station address rule and then the interlocking gate.
 * Results go back through m_sink, which may be null and is tested before each use. The SX
 * monitor's rows live in the desk preferences and are read and changed under m_rowMutex, while the
 * address index must hold eight bit assignments for each row that is switched on.
 */
#include "opsdesk/DeskMonitors.h"

#include "buslink/InterlockingGate.h"

#include "buslink/LinkTypes.h"
#include "buslink/StationAddresses.h"
#include "common/ReadProblem.h"
#include "opsdesk/DeskNetwork.h"
#include "opsdesk/DeskCore.h"

#include <algorithm>
#include <cctype>

namespace opsdesk {

namespace {

// The origin tag of the bus monitor's writes (the address monitor names it by the window).
constexpr int kBusMonitorOrigin = 5;

// A list's text as a number; -1 when it is none.
int numberOf(const std::string &text)
{
    // At most four digits are taken, so stoi cannot overflow. "12" gives 12; "-1", " 5" and
    // "00012" all give -1.
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return -1;
    return std::stoi(text);
}

bool validRow(int row) { return row >= 1 && row <= 4; }

} // namespace

// The callbacks look at m_sink when they fire, not now, so the protocol can be set up before a
// sink exists.
DeskMonitors::DeskMonitors(DeskCore &core)
    : m_core(core), m_protocol(core.clock(), [&core](int n) { return core.texts().uiText(n); })
{
    m_protocol.setFolder(core.dataFolder());
    m_protocol.setRowsChanged([this] {
        if (m_sink)
            m_sink->objectProtocolChanged();
    });
}

std::string DeskMonitors::text(int number) const { return m_core.texts().uiText(number); }

// A closed log costs nothing further, as the port's state is asked for only after that test.
// SecondBus is set only along with TwoBusInterface, so a reader of an entry can tell "first of two
// buses" from "only bus". The sink is told only when append returns true.
void DeskMonitors::appendBusLogLine(int port, int line, int address, int value, bool written)
{
    if (!m_busLog.open())
        return;
    BusLogEntry e{uint8_t(port), uint8_t(line), uint8_t(address), uint8_t(value), uint8_t(written ? BusLogEntry::Written : 0)};
    const buslink::InterfaceKind kind = m_core.link().portState(port).kind;
    if (kind == buslink::InterfaceKind::Mc2004 || kind == buslink::InterfaceKind::Slx852) {
        e.flags |= BusLogEntry::TwoBusInterface;
        if (m_core.link().busLine(line).sxBus != 0)
            e.flags |= BusLogEntry::SecondBus;
    }
    if (m_busLog.append(e) && m_sink)
        m_sink->busLogWaiting();
}

// Mode 1 shows the write itself, taken from the BusWrite. Any other mode, or mode 1 without a
// write, shows a row made from the value that was read.
void DeskMonitors::updateAddressMonitor(int mode, int value, const buslink::BusWrite *write)
{
    if (!m_sink || !m_addressMonitor.open())
        return;
    auto uiText = [this](int n) { return text(n); };
    if (mode == 1 && write)
        m_sink->addressMonitorRow(AddressMonitor::writtenRow(*write, uiText));
    else
        m_sink->addressMonitorRow(m_addressMonitor.readRow(value, uiText));
}

// Builds the status text in parts: the line number always, the interface's name only if its row
// lies in the type table, the SX0 or SX1 part only for the two kinds with two buses. A line whose
// port is outside 1..8 ends after the first part.
std::string DeskMonitors::busMonitorStatus(int line)
{
    buslink::BusLink &link = m_core.link();
    const int port = link.busLine(line).comPort;
    std::string status = text(656) + std::to_string(line) + ",   ";
    if (port >= 1 && port <= 8) {
        const auto &types = buslink::interfaceTypes();
        const int row = link.comPortInfo(port).row;
        if (row >= 0 && size_t(row) < types.size())
            status += types[size_t(row)].name;
        const buslink::InterfaceKind kind = link.portState(port).kind;
        if (kind == buslink::InterfaceKind::Mc2004 || kind == buslink::InterfaceKind::Slx852)
            status += link.busLine(line).sxBus != 0 ? " - SX1 - " : " - SX0 - ";
        status += text(654) + std::to_string(port) + "," + text(655) + std::to_string(link.baudFor(port));
    }
    return status;
}

// Returns whether the code belongs to the monitors, not whether the action succeeded: a command
// with numbers out of range is dropped and still answers true. False leaves the command to the
// caller.
bool DeskMonitors::execute(const WorkerCommand &c)
{
    switch (c.code) {
    case kWriteSxBit:
        writeSxBit(c.a1, c.a2, c.a3 != 0, c.shift);
        return true;
    case kBusMonitorWrite:
        // A click on a bit of the bus monitor; every number is checked before it reaches the bus.
        if (c.a1 >= 0 && c.a1 <= 8 && c.a2 >= 0 && c.a2 <= 111 && c.a3 >= 0 && c.a3 <= 255)
            writeMonitorByte(c.a1, c.a2, c.a3, kBusMonitorOrigin, c.shift);
        return true;
    case kCheckSxRow:
        checkSxRow(c.a1, c.s1, c.s2);
        return true;
    case kSwitchSxRow:
        switchSxRow(c.a1, c.a2 != 0, c.s1, c.s2);
        return true;
    case kBusMonitorLine: {
        if (c.a1 < 0 || c.a1 > 8)
            return true;
        // All 112 addresses, 0 to 111, are copied from the bus image, so the sink gets values of
        // its own and never reads the image itself.
        std::array<uint8_t, 112> values{};
        for (int a = 0; a < 112; ++a)
            values[size_t(a)] = uint8_t(m_core.link().image().get(c.a1, a));
        if (m_sink)
            m_sink->busMonitorLine(c.a1, values, busMonitorStatus(c.a1));
        return true;
    }
    default:
        return false;
    }
}

// Hands out a copy made under the lock, so callers can work on it without holding the mutex. An
// invalid row gives a default SxRow.
DeskMonitors::SxRow DeskMonitors::sxRow(int row) const
{
    std::lock_guard<std::mutex> lock(m_rowMutex);
    return validRow(row) ? m_core.deskPrefs().monitorRow[size_t(row)] : SxRow{};
}

// Adds or removes the row's eight bits in the address index. Removal needs the same line and
// address that were added, so callers must do it before they overwrite the stored row.
void DeskMonitors::setRowAssignments(int row, const SxRow &r, bool add)
{
    for (int bit = 0; bit < 8; ++bit) {
        if (add)
            m_core.addressIndex().AddAddressAssignment(kSxMonitorKind, row, r.busLine, r.address, bit);
        else
            m_core.addressIndex().RemoveAddressAssignment(kSxMonitorKind, row, r.busLine, r.address, bit);
    }
}

// The common way out for both monitors' writes. True means the gate allowed the byte; on false the
// caller has to put its display back. The station address rule comes first, so a byte it refuses
// is logged here and never reaches the gate.
bool DeskMonitors::writeMonitorByte(int line, int address, int value, int origin, bool shift)
{
    // The command station's own bytes stay as the station keeps them; the monitors show them.
    if (!buslink::throttleMayWrite(line, address, buslink::locoLineOnStation(m_core.generalPrefs()))) {
        m_core.log().WriteOperationLog(
            common::fillPlaceholders(text(DeskNetwork::kStationAddressText), {std::to_string(address)}));
        return false;
    }
    buslink::BusWrite write{line, address, value, origin};
    // The bus monitor's byte is evaluated when it goes out, the SX monitor's at once.
    write.evaluateWhenSent = origin == kBusMonitorOrigin;
    const buslink::GateAnswer answer = m_core.outputs().writeGatedByte(write, buslink::operatorRequest(shift));
    // A write the bus did not take is logged by the link.
    if (!answer.allowed() && answer.reason != buslink::GateReason::WriteRefused)
        m_core.log().WriteOperationLog(buslink::refusalText(answer, [this](int n) { return text(n); }));
    return answer.allowed();
}

// The bus takes whole bytes, so one box is written by changing its bit in the image's current
// value. With 65 in the image, ticking bit 1 sends 67 and clearing bit 0 sends 64.
void DeskMonitors::writeSxBit(int gadget, int row, bool ticked, bool shift)
{
    if (!validRow(row))
        return;
    const SxRow r = sxRow(row);
    // A bit box writes only for a row on a real address of a bus line other than the loco line.
    if (r.busLine < 1 || r.busLine > 8 || r.address < 1 || r.address > 111)
        return;
    // Each row has eight consecutive gadgets, row 1 starting at 438 and row 4 ending at 469.
    // Gadget 451 in row 2 gives 451 - 430 - 16 = bit 5. A gadget of another row falls outside 0..7
    // and is ignored.
    const int bit = gadget - 430 - 8 * row;
    if (bit < 0 || bit > 7)
        return;
    int value = m_core.link().image().get(r.busLine, r.address);
    value = ticked ? (value | (1 << bit)) : (value & ~(1 << bit));
    // Refused: the box shows the bit the bus keeps.
    if (!writeMonitorByte(r.busLine, r.address, value, 0, shift) && m_sink)
        m_sink->sxMonitorBit(gadget, !ticked);
}

// Switches a row off once its entry fields no longer match what it watches. Only the on flag is
// cleared; the stored line and address stay.
void DeskMonitors::checkSxRow(int row, const std::string &lineText, const std::string &addressText)
{
    if (!validRow(row))
        return;
    SxRow r = sxRow(row);
    if (numberOf(lineText) == r.busLine && numberOf(addressText) == r.address)
        return;
    if (r.on)
        setRowAssignments(row, r, false);
    {
        std::lock_guard<std::mutex> lock(m_rowMutex);
        m_core.deskPrefs().monitorRow[size_t(row)].on = 0;
    }
    if (m_sink)
        m_sink->sxMonitorSwitch(row, false);
}

void DeskMonitors::switchSxRow(int row, bool pressed, const std::string &lineText, const std::string &addressText)
{
    if (!validRow(row))
        return;
    SxRow r = sxRow(row);
    if (!pressed) {
        if (r.on)
            setRowAssignments(row, r, false);
        std::lock_guard<std::mutex> lock(m_rowMutex);
        m_core.deskPrefs().monitorRow[size_t(row)].on = 0;
        return;
    }
    const int line = numberOf(lineText);
    const int address = numberOf(addressText);
    if (line < 0 || line > 8 || address < 0 || address > 111) {
        if (m_sink)
            m_sink->sxMonitorSwitch(row, false);
        return;
    }
    // The old assignments go while r still holds the old line and address; after the next
    // assignment they could no longer be found.
    if (r.on)
        setRowAssignments(row, r, false);
    r = SxRow{int16_t(line), int16_t(address), 1};
    setRowAssignments(row, r, true);
    {
        std::lock_guard<std::mutex> lock(m_rowMutex);
        m_core.deskPrefs().monitorRow[size_t(row)] = r;
    }
    if (m_sink)
        m_sink->sxMonitorBits(row, m_core.link().image().get(line, address));
}

// Gadgets 438 to 469 are the four rows of eight boxes; others are ignored, as is everything while
// the SX monitor is closed.
void DeskMonitors::sxMonitorCheckBox(int gadget, bool checked)
{
    if (m_sink && m_sxOpen.load() && gadget >= 438 && gadget <= 469)
        m_sink->sxMonitorBit(gadget, checked);
}

void DeskMonitors::setClockOpen(bool open)
{
    m_clockOpen.store(open);
}

// The model clock advances on each call, whether or not the clock window is open. Model time is
// shown only while both the model clock and the timetable run, otherwise the system's local time.
void DeskMonitors::clockStep()
{
    automation::TimetableRunner &runner = m_core.timetable().runner();
    runner.RunModelClock();
    if (!m_clockOpen.load()) {
        // Forgetting the shown time makes a reopened window get the time at once, even if it
        // equals the last one sent.
        m_clockShown = false;
        return;
    }
    ClockFace::Time t;
    const auto &model = runner.modelClock();
    if (model.running && runner.running()) {
        t = {model.hour, model.minute, model.second};
    } else {
        const std::tm now = systemLocalTime();
        t = {now.tm_hour, now.tm_min, now.tm_sec};
    }
    if (m_clockShown && t == m_shownTime)
        return;
    m_clockShown = true;
    m_shownTime = t;
    if (m_sink)
        m_sink->clockTime(t);
}

} // namespace opsdesk
