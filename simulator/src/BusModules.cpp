/*
 * Simulates nine kinds of register modules that the desk programs over the bus, one at a time.
 * control() reads an operator's line and activates a module; from then on deskWrite() treats a
 * byte on address 0 as a register number, answers with that register on addresses 1..3, and takes
 * later bytes on 1..3 as its new contents. Answers that take time wait in m_due until advance()
 * puts them on the layout. The turntable also listens outside the programming mode, on the address
 * held in its own register 1.
 */
#include "simulator/BusModules.h"

#include <sstream>

namespace simulator {

namespace {
// answer() tells these two versions apart by comparing with 32: 15 lies below it, 50 above.
constexpr int kChannelVersionSplit = 15;    // 1.5
constexpr int kChannelVersionPaired = 50;   // 3.02
// Register 3 of the turntable takes commands on addresses 2 and 3: step, functions, count.
constexpr int kTurntableCommandRegister = 3;
} // namespace

BusModules::BusModules(Layout &layout) : m_layout(layout)
{
    // What each module holds when the simulator starts.
    Module &channel = m_modules[0];
    channel.registers[27] = {kChannelVersionSplit, 0, 0};
    channel.registers[24] = {12, 0, 0};
    channel.registers[25] = {4, 6, 0};
    channel.registers[26] = {2, 3, 0};
    // Each mask locks single bytes of a register: bit 0 stands for address 1, bit 1 for address 2,
    // bit 2 for address 3. So 7 locks the whole register, 1 only its first byte and 6 the second
    // and third.
    channel.readOnly = {{25, 7}, {26, 7}, {27, 7}, {28, 7}};
    Module &slider = m_modules[1];
    slider.registers[1] = {16, 17, 0};
    slider.registers[12] = {31, 5, 0};
    slider.readOnly = {{10, 7}, {12, 1}};
    Module &turntable = m_modules[2];
    turntable.registers[1] = {90, 26, 16};
    turntable.registers[2] = {48, 0, 0};
    turntable.registers[3] = {0, 1, 4};
    turntable.readOnly = {{2, 7}, {3, 6}};
    // Fills registers 10..57, which end at the turntable's last register; the third byte is 0 for
    // 10..33 and 1 for 34..57.
    for (int k = 0; k < 48; ++k)
        turntable.registers[10 + k] = {3, 32, uint8_t(k < 24 ? 0 : 1)};
    Module &range = m_modules[3];
    range.registers[1] = {30, 0, 0};
    range.registers[130] = {4, 0, 0};
    range.registers[131] = {1, 0, 0};
    range.registers[132] = {5, 0, 0};
    range.registers[133] = {1, 0, 0};
    range.readOnly = {{130, 7}, {131, 7}, {132, 7}, {133, 7}};
    m_modules[4].registers[1] = {10, 0, 0};
    m_modules[5].registers[1] = {40, 0, 0};
    // The registers each module has; those not set above hold zeros.
    const int last[9] = {28, 12, 57, 133, 10, 10, 0, 0, 0};
    // answer() uses this limit to decide whether an unset register reads as zeros or gets no
    // answer; with 0 there is no such register at all.
    for (size_t k = 0; k < m_modules.size(); ++k)
        m_modules[k].lastRegister = last[k];
    channel.registers[28] = {7, 42, 0};   // the module's serial number and identifier
}

std::string BusModules::helpText()
{
    return "module KIND [paired] [BUS]   put module KIND 0..8 on BUS into its programming mode\n"
           "                             (0 channel, 1 slider, 2 turntable, 3 range, 4 timer,\n"
           "                             5 function, 6 address, 7 four-register, 8 bit pattern;\n"
           "                             paired: a channel module with the paired table)\n"
           "module off                   end the programming mode\n"
           "module                       show the module in its programming mode\n";
}

// Returns nothing when the first word is not "module", so the caller can tell a foreign line from
// a handled one. Errors come back as ordinary answer text.
std::optional<std::string> BusModules::control(std::string_view line)
{
    std::istringstream in{std::string(line)};
    std::string verb;
    in >> verb;
    if (verb != "module")
        return std::nullopt;
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.empty())
        return m_active < 0 ? std::string("module off") : "module " + std::to_string(m_active) + " bus " + std::to_string(m_bus);
    if (words[0] == "off") {
        deactivate();
        return std::string("ok");
    }
    // The words after the kind may come in any order, and a second bus number replaces the first.
    // A word that is no number makes std::stoi throw, which the handler turns into the usage
    // error.
    bool paired = false;
    int bus = 0;
    int kind = -1;
    try {
        kind = std::stoi(words[0]);
        for (size_t i = 1; i < words.size(); ++i) {
            if (words[i] == "paired")
                paired = true;
            else
                bus = std::stoi(words[i]);
        }
    } catch (...) {
        return std::string("error: module KIND [paired] [BUS] expected");
    }
    // The kind later indexes m_modules, so nothing outside 0..8 may get past this point.
    if (kind < 0 || kind > 8 || bus < 0 || bus >= kBusCount)
        return std::string("error: module kind 0..8 and bus 0..") + std::to_string(kBusCount - 1) + " expected";
    activate(kind, paired, bus);
    return std::string("ok");
}

// Ends the old mode first, because deactivate() clears the mode bit on the bus still held in
// m_bus. Register contents survive a change of module; only the channel module's version byte is
// set anew.
void BusModules::activate(int kind, bool paired, int bus)
{
    deactivate();
    m_active = kind;
    m_bus = bus;
    m_selected = -1;
    if (kind == 0)
        m_modules[0].registers[27][0] = paired ? kChannelVersionPaired : kChannelVersionSplit;
    m_layout.setBit(bus, kModeAddress, 6, true);
}

// Does nothing to the layout when no module is active. m_bus keeps its value, so the turntable
// goes on listening on the bus used last.
void BusModules::deactivate()
{
    if (m_active >= 0)
        m_layout.setBit(m_bus, kModeAddress, 6, false);
    m_active = -1;
    m_selected = -1;
}

// Gives zeros for an unknown kind or an unset register and, unlike answer(), never creates the
// register.
std::array<uint8_t, 3> BusModules::registerBytes(int kind, int reg) const
{
    if (kind < 0 || kind > 8)
        return {};
    const auto &regs = m_modules[size_t(kind)].registers;
    const auto it = regs.find(reg);
    return it == regs.end() ? std::array<uint8_t, 3>{} : it->second;
}

// Needs an active module, since m_active is used as an index without a check.
void BusModules::answer(int reg)
{
    Module &m = m_modules[size_t(m_active)];
    auto it = m.registers.find(reg);
    if (it == m.registers.end()) {
        if (reg < 1 || reg > m.lastRegister)
            return;   // no such register: the last answer stays
        it = m.registers.emplace(reg, std::array<uint8_t, 3>{}).first;
    }
    // Works on a copy, so that the pair kind computed below is sent without being stored. With
    // version 50, a second byte of 4 is sent with 57 and one of 5 with 25.
    std::array<uint8_t, 3> bytes = it->second;
    // A paired channel module reports each row's pair kind: 57 for codes 1..4, 25 above.
    if (m_active == 0 && reg >= 1 && reg <= 20 && m.registers[27][0] >= 32)
        bytes[2] = bytes[1] <= 4 ? 57 : 25;
    for (int i = 0; i < 3; ++i)
        m_layout.set(m_bus, 1 + i, bytes[size_t(i)]);
}

// Read afresh for each write, so programming register 1 moves the turntable to its new address at
// once.
int BusModules::turntableAddress() const
{
    return registerBytes(2, 1)[0];
}

// Sorts a desk write in a fixed order: wrong bus, the turntable's own address, the kinds without
// register selection, then selection on address 0 and data on 1..3. The test for addresses above 3
// keeps a turntable address of 0..3 from swallowing the programming traffic.
void BusModules::deskWrite(int bus, int address, uint8_t value, int64_t nowMs)
{
    if (bus != m_bus)
        return;
    // The turntable turns on its own address whether in the programming mode or not.
    if (address == turntableAddress() && address > 3 && m_active != 8) {
        turntableWrite(address, value, nowMs);
        return;
    }
    if (m_active < 0)
        return;
    // Writing 255 schedules nothing, since that is the value the answer itself puts there.
    if (m_active == 8) {
        if (address == kPatternAddress && value != 255)
            m_due.push_back({nowMs + kAnswerMs, address, 255});
        return;
    }
    // The address and four-register modules take their values straight on addresses 0..3.
    if (m_active == 6 || m_active == 7 || address > 3)
        return;
    if (address == 0) {
        m_selected = value;
        answer(value);
        return;
    }
    // Data before any selection is dropped; -1 would otherwise become a key in the register map.
    if (m_selected < 0)
        return;
    Module &m = m_modules[size_t(m_active)];
    // Neither byte is stored in register 3. A 128 on address 2 is cleared after 300 ms, other
    // values after kAnswerMs, and a byte on address 3 schedules nothing.
    if (m_active == 2 && m_selected == kTurntableCommandRegister && address >= 2) {
        // A command: the module echoes it and clears address 2 when it is done.
        if (address == 2)
            m_due.push_back({nowMs + (value == 128 ? 300 : kAnswerMs), 2, 0});
        return;
    }
    // For slider register 12 the mask is 1: address 1 tests bit 0 and is refused, address 2 tests
    // bit 1 and is stored.
    const auto ro = m.readOnly.find(m_selected);
    const int mask = ro == m.readOnly.end() ? 0 : ro->second;
    if (mask & (1 << (address - 1))) {
        // Layout::deskWrite() has already put the desk's byte into the image, so the stored value
        // is written back over it.
        m_layout.set(m_bus, address, m.registers[m_selected][size_t(address - 1)]);
        return;
    }
    m.registers[m_selected][size_t(address - 1)] = value;
}

// Takes only bytes with both top bits set; the low six bits are the target. 197 is 0xC5, so the
// target is 5 and 69 (64 + 5) appears on the same address after kTurnMs. 240 leaves 48, which is
// past the last position and so counts as a question.
void BusModules::turntableWrite(int address, uint8_t value, int64_t nowMs)
{
    if ((value & 0xC0) != 0xC0)
        return;
    const int target = value & 63;
    // 240 asks for the position; any other position is driven to.
    if (target < 48) {
        // The position changes at once, so a question asked during the turn already gets the
        // target.
        m_position = target;
        m_due.push_back({nowMs + kTurnMs, address, uint8_t(64 | target)});
    } else {
        m_due.push_back({nowMs + kAnswerMs, address, uint8_t(64 | m_position)});
    }
}

// Applies due answers in the order they were queued, so the later of two for one address stands.
// The rest keep their order for the next call.
void BusModules::advance(int64_t nowMs)
{
    std::vector<Due> still;
    for (const Due &d : m_due) {
        if (d.atMs <= nowMs)
            m_layout.set(m_bus, d.address, d.value);
        else
            still.push_back(d);
    }
    m_due = std::move(still);
}

} // namespace simulator
