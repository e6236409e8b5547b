/*
 * Decodes a byte stream from the desk one byte at a time and answers with three-byte reports.
 * take() is a state machine: a bus select is followed by a command or by an address and a value,
 * and 0x71 opens a command whose argument bytes must match a fixed list. Complete commands go to
 * runCommand(), which switches reporting or track power. The selected bus stays in m_bus, so a
 * later command without a select applies to it.
 */
#include "simulator/Peer.h"

namespace simulator {

namespace {
constexpr uint8_t kSelectBus0 = 0xF0;
constexpr uint8_t kSelectBus1 = 0xF1;
constexpr uint8_t kCommand = 0x71;

// The command codes after 0x71 and the fixed bytes that follow each of them.
struct CommandForm {
    uint8_t code;
    std::vector<uint8_t> args;
};
// Built once, on the first call. A code missing from this table never reaches runCommand().
const std::vector<CommandForm> &commandForms()
{
    static const std::vector<CommandForm> forms = {
        {0x00, {}},           // reset
        {0x07, {}},           // reset, second step
        {0x05, {0x00, 0x70}}, // reset of the selected bus
        {0x04, {0x00, 0x6F}}, // prepare the selected bus
        {0x01, {}},           // start reporting the selected bus
        {0x02, {0x6F}},       // track power on
        {0x03, {0x6F}},       // track power off
    };
    return forms;
}
} // namespace

// Forgets the unfinished message but keeps the selected bus.
void Mc2004Peer::dropPartial()
{
    m_message.clear();
    m_state = State::Idle;
}

void Mc2004Peer::take(uint8_t byte, int64_t nowMs, std::vector<uint8_t> &out)
{
    m_message.push_back(byte);
    switch (m_state) {
    case State::Idle:
        if (byte == kSelectBus0 || byte == kSelectBus1) {
            m_bus = byte & 1;
            m_state = State::AfterBusSelect;
        } else if (byte == kCommand) {
            m_state = State::Command;
        } else {
            countDropped(1);
            m_message.clear();
        }
        return;
    case State::AfterBusSelect:
        if (byte == kCommand) {
            // Drops the select byte so that 0x71 stands first, as the index in CommandArgs
            // requires.
            m_message.assign(1, byte);
            m_state = State::Command;
        } else if (byte & 0x80) {
            // A set top bit marks an address: 0x8C gives 12.
            m_address = byte & 0x7F;
            m_state = State::WriteValue;
        } else {
            restart(byte, nowMs, out);
        }
        return;
    // Here each byte is data, even one that equals 0x71 or a bus select.
    case State::WriteValue:
        writeSelected(byte, nowMs);
        m_state = State::Idle;
        return;
    case State::Command:
        for (const CommandForm &form : commandForms()) {
            if (form.code != byte)
                continue;
            m_command = byte;
            m_expectedArgs = form.args;
            // A command without arguments is complete with its code and runs at once; the others
            // wait for their fixed bytes.
            if (m_expectedArgs.empty()) {
                runCommand(byte, out);
                m_message.clear();
                m_state = State::Idle;
            } else {
                m_state = State::CommandArgs;
            }
            return;
        }
        restart(byte, nowMs, out);
        return;
    case State::CommandArgs: {
        // The current byte is already in m_message: after 0x71 0x05 0x00 the size is 3 and the
        // index 0.
        size_t index = m_message.size() - 3;   // 0x71, code, then the arguments
        if (byte != m_expectedArgs[index]) {
            restart(byte, nowMs, out);
            return;
        }
        if (index + 1 == m_expectedArgs.size()) {
            runCommand(m_command, out);
            m_message.clear();
            m_state = State::Idle;
        }
        return;
    }
    }
}

void Mc2004Peer::runCommand(uint8_t code, std::vector<uint8_t> &out)
{
    switch (code) {
    case 0x00:
        stopReporting();
        break;
    case 0x01:
        startReporting(m_bus, out);
        break;
    case 0x02:
    case 0x03: {
        bool on = code == 0x02;
        // Repeating the present state neither sets the power nor sends a report.
        if (m_layout.power() != on) {
            m_layout.setPower(on, true);
            if (reporting(0))
                report(0, kPowerReportAddress, out);
        }
        break;
    }
    // The remaining codes in the table are accepted without any effect.
    default:
        break;
    }
}

// Address 12 on bus 1 goes out as 0x81, 0x0C and the value.
void Mc2004Peer::report(int bus, int address, std::vector<uint8_t> &out) const
{
    out.push_back(uint8_t(0x80 | bus));
    out.push_back(uint8_t(address));
    out.push_back(reportedValue(m_layout, bus, address));
}

} // namespace simulator
