/*
 * Reads and writes SX1 decoders by loading the station's data registers, issuing commands and
 * polling the ready bit. run() checks the request, has track power switched off and starts one of
 * four sequences, each of which opens a progress window and closes through abandon(). The
 * sequences share m_written, the normal settings last read or about to be written. The extended
 * sequences read those settings first, use the same registers for the extended byte, and then send
 * m_written back with writeDecoder().
 */
#include "locobase/Sx1Programmer.h"

#include "common/TextLines.h"
#include "common/Val.h"

namespace locobase {

namespace {
constexpr int kSx1Read = 0xC1;
constexpr int kSx1Write = 0xC9;
constexpr int kSx1Mode = 0x41;
constexpr int kSx1WriteDone = 0x49;
constexpr int kAskingStatusText = 413, kAskingAdvancedText = 414, kAdvancedReadErrorText = 415, kPreviousNotDoneText = 416;

int fieldValue(const Sx1Fields &f, int i)
{
    return int(common::Val(f.text[size_t(i)]));
}
} // namespace

// Unpacks the two bytes into the numbers shown; two fields are shown one higher than their bits.
// Address byte 0x85 gives address 5 and field 536 = 2; parameter byte 0x5D gives 533 = 5, 534 = 3
// and 535 = 2.
Sx1Fields sx1FieldsFromBytes(int addressByte, int parameterByte)
{
    Sx1Fields f;
    f.text[kSx1Address] = std::to_string(addressByte & 0x7F);
    f.text[kSx1Field536] = std::to_string(((addressByte >> 7) & 1) + 1);
    f.text[kSx1Field533] = std::to_string(parameterByte & 7);
    f.text[kSx1Field534] = std::to_string((parameterByte >> 3) & 7);
    f.text[kSx1Field535] = std::to_string(((parameterByte >> 6) & 3) + 1);
    return f;
}

// Reverses sx1FieldsFromBytes(): 533 = 5, 534 = 3, 535 = 2 gives 5 + 24 + 64 = 93. The masks keep
// an out-of-range field from spilling into its neighbours' bits. For field 536 only 2 sets the top
// bit, so 0 and 1 mean the same.
std::pair<int, int> sx1BytesFromFields(const Sx1Fields &f)
{
    const int address = (fieldValue(f, kSx1Address) & 127) + (fieldValue(f, kSx1Field536) == 2 ? 128 : 0);
    const int parameter = (fieldValue(f, kSx1Field533) & 7) + ((fieldValue(f, kSx1Field534) * 8) & 0x38) +
                          (((fieldValue(f, kSx1Field535) - 1) * 64) & 0xC0);
    return {address, parameter};
}

// Returns the index of the first unacceptable field, or -1 if there is none. The limits follow the
// order of the field indexes, as the label numbers in run() do, so the two lists must change
// together.
int firstBadSx1Field(const Sx1Fields &f)
{
    // 535 shows bits 6-7 plus 1: 0 has no bit pattern of its own.
    static const std::pair<int, int> kLimits[] = {{0, 111}, {0, 7}, {0, 7}, {1, 4}, {0, 2}};
    for (int i = 0; i < 5; ++i) {
        const std::string text = common::trim(f.text[size_t(i)]);
        const int64_t v = common::Val(text);
        // Blank text needs its own test, since 0 is a permitted value in most of the fields.
        if (text.empty() || v < kLimits[i].first || v > kLimits[i].second)
            return i;
    }
    return -1;
}

// The fifth check is inverted: it is on when bit 0x08 is clear. Byte 0x69 gives option 1 with the
// first and fourth checks on and the fifth off, and sx1ExtendedByte() turns that back into 64 + 1
// + 32 + 8. Bit 0x10 has no field and is sent as 0.
Sx1Extended sx1ExtendedFromByte(int byte)
{
    Sx1Extended e;
    e.option = (byte >> 6) & 3;
    e.checks[0] = byte & 0x01;
    e.checks[1] = byte & 0x02;
    e.checks[2] = byte & 0x04;
    e.checks[3] = byte & 0x20;
    e.checks[4] = !(byte & 0x08);
    return e;
}

int sx1ExtendedByte(const Sx1Extended &e)
{
    // An option outside 0..3, such as no choice made, is sent as 0.
    int byte = e.option >= 0 && e.option <= 3 ? e.option * 64 : 0;
    if (e.checks[0])
        byte += 1;
    if (e.checks[1])
        byte += 2;
    if (e.checks[2])
        byte += 4;
    if (e.checks[3])
        byte += 32;
    if (!e.checks[4])
        byte += 8;
    return byte;
}

// Waits for ready to drop and then to return. Without the first half, a ready bit still set from
// the previous command would pass for completion of the new one. The suffix 1 or 2 in the error
// text tells which half failed.
bool Sx1Programmer::waitCycle()
{
    m_p.showStatus(u(222));
    if (!m_p.pollStatus(kStatusReady, 0, 2000, 10, [this] { m_p.addProgress(1.0); }, u(167) + "   1"))
        return false;
    m_p.showStatus(u(kAskingStatusText));
    return m_p.pollStatus(kStatusReady, kStatusReady, 4000, 10, [this] { m_p.addProgress(0.8); }, u(167) + "   2");
}

bool Sx1Programmer::readDecoder()
{
    m_p.write(kRegisterCommand, kSx1Read);
    m_p.showStatus(u(217));
    if (!m_p.pollStatus(kStatusReady, 0, 2000, 20, [this] { m_p.addProgress(1.0); }, u(167) + "   1"))
        return false;
    m_p.showStatus(u(219));
    // Sent only after ready has dropped, that is, once the station has taken up the read command.
    m_p.write(kRegisterCommand, kSx1Mode);
    if (!m_p.pollStatus(kStatusReady, kStatusReady, 3000, 20, [this] { m_p.addProgress(1.06); }, u(167) + "   2"))
        return false;
    m_p.showStatus(u(220));
    const int address = m_p.reg(kRegisterHigh);
    // Rejected before m_written is touched, so a bad reading cannot be sent back to a decoder
    // later.
    if ((address & 0x7F) > 111) {
        m_p.error(u(225));
        return false;
    }
    const Sx1Fields f = sx1FieldsFromBytes(address, m_p.reg(kRegisterLow));
    // Kept for the extended sequences, which write this pair back at their end.
    m_written = f;
    m_view.showSx1Fields(f);
    return true;
}

// Sends m_written, so run() or a successful readDecoder() must have filled it first.
bool Sx1Programmer::writeDecoder()
{
    const auto [address, parameter] = sx1BytesFromFields(m_written);
    // Both data registers are loaded before the write command that uses them.
    m_p.station().writeRegisters({{kRegisterLow, parameter}, {kRegisterHigh, address}});
    m_p.wait(600);
    m_p.addProgress(10);
    m_p.write(kRegisterCommand, kSx1Write);
    m_p.wait(600);
    m_p.addProgress(10);
    m_p.write(kRegisterCommand, kSx1WriteDone);
    m_p.showStatus(u(222));
    if (!m_p.pollStatus(kStatusReady, 0, 2000, 20, [this] { m_p.addProgress(1.0); }, u(167) + "   1"))
        return false;
    m_p.showStatus(u(222));
    return m_p.pollStatus(kStatusReady, kStatusReady, 4000, 20, [this] { m_p.addProgress(1.05); }, u(167) + "   2");
}

void Sx1Programmer::run(int mode)
{
    if (!m_p.station().answering()) {
        m_p.prompts().message(u(334), u(335));
        return;
    }
    // An unknown mode ends here, before the user is asked to switch the power off.
    if (mode < Read || mode > WriteExtended)
        return;
    if (mode == Write) {
        // Checked before anything is asked or sent.
        const Sx1Fields fields = m_view.sx1Fields();
        const int bad = firstBadSx1Field(fields);
        if (bad >= 0) {
            static const int kLabels[] = {100, 127, 128, 129, 130};
            m_p.error(u(163) + u(kLabels[bad]) + u(164));
            m_view.focusSx1Field(bad);
            return;
        }
        m_written = fields;
    }
    if (m_p.reg(kRegisterPower) != 0 && !m_p.askPowerOff())
        return;
    m_p.setFormat(0);
    switch (mode) {
    case Read: readNormal(); break;
    case Write: writeNormal(); break;
    case ReadExtended: readExtended(); break;
    case WriteExtended: writeExtended(); break;
    }
}

void Sx1Programmer::readNormal()
{
    m_p.openProgress("  " + u(214) + u(47) + "  ", false);
    // Blank fields during the read mean that a failure leaves no old settings on show.
    m_view.showSx1Fields({});
    if (!m_p.enterProgrammingMode()) {
        m_p.abandon();
        return;
    }
    m_p.showStatus(u(218));
    m_p.addProgress(1.0);
    readDecoder();
    m_p.abandon();
}

void Sx1Programmer::writeNormal()
{
    m_p.openProgress("  " + u(214) + u(49) + "  ", false);
    if (!m_p.enterProgrammingMode()) {
        m_p.abandon();
        return;
    }
    m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
    m_p.showStatus(u(221));
    m_p.addProgress(1.0);
    writeDecoder();
    m_p.clock().sleepMs(300);
    m_p.abandon();
    m_p.setFrameTimeout(kNormalFrameTimeoutMs);
}

// Waits for ready to be set without expecting it to drop first, as no new command has been issued.
bool Sx1Programmer::waitPreviousDone()
{
    return m_p.pollStatus(kStatusReady, kStatusReady, 3000, 20, [this] { m_p.addProgress(1.0); },
                          u(kPreviousNotDoneText) + "  ");
}

// Works in three stages: read the normal pair, select and read the extended byte, write the normal
// pair back. readDecoder() has to come first, because writeDecoder() sends what it stored in
// m_written.
void Sx1Programmer::readExtended()
{
    m_p.openProgress("  " + u(214) + u(47) + "  ", false);
    m_view.showSx1Fields({});
    m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
    // Every way out leaves programming mode and closes the window.
    const auto finish = [this] {
        m_p.setFrameTimeout(kNormalFrameTimeoutMs);
        m_p.abandon();
    };
    if (!m_p.enterProgrammingMode())
        return finish();
    m_p.showStatus(u(218));
    m_p.addProgress(1.0);
    if (!waitPreviousDone())
        return finish();
    if (!readDecoder())
        return finish();
    m_p.clock().sleepMs(100);
    if (!waitPreviousDone())
        return finish();
    m_p.prompts().setProgressTitle(u(270) + " I");
    m_p.setProgress(0);
    m_p.showStatus(u(kAskingAdvancedText) + " I");
    m_view.showSx1Extended({});
    m_p.clock().sleepMs(400);
    // The pair 0/0 selects the extended byte for the next read.
    m_p.station().writeRegisters({{kRegisterLow, 0}, {kRegisterHigh, 0}});
    m_p.wait(600);
    m_p.addProgress(10);
    m_p.write(kRegisterCommand, kSx1Write);
    if (!waitCycle())
        return finish();
    m_p.wait(600);
    m_p.addProgress(10);
    m_p.write(kRegisterCommand, kSx1Mode);
    m_p.showStatus(u(kAskingStatusText));
    if (!m_p.pollStatus(kStatusReady, kStatusReady, 4000, 10, [this] { m_p.addProgress(1.0); }, u(167) + "   2"))
        return finish();
    m_p.prompts().setProgressTitle(u(270) + " II");
    m_p.setProgress(0);
    m_p.showStatus(u(kAskingAdvancedText) + " II");
    m_p.write(kRegisterCommand, kSx1Read);
    m_p.wait(600);
    m_p.addProgress(10);
    m_p.write(kRegisterCommand, kSx1Mode);
    if (!waitCycle())
        return finish();
    // The pair 0/0 was written before this read, so an address part other than 0 means the low
    // register does not hold the extended byte, and nothing is shown.
    if ((m_p.reg(kRegisterHigh) & 0x7F) != 0) {
        m_p.showStatus(u(kAdvancedReadErrorText));
        m_p.clock().sleepMs(500);
    } else {
        m_view.showSx1Extended(sx1ExtendedFromByte(m_p.reg(kRegisterLow)));
        m_p.clock().sleepMs(200);
        m_p.prompts().setProgressTitle(u(214) + u(49));
        m_p.setProgress(0);
        // The normal pair read first goes back to the decoder.
        writeDecoder();
    }
    finish();
}

void Sx1Programmer::writeExtended()
{
    m_p.openProgress("  " + u(214) + u(47) + "  ", false);
    m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
    const auto finish = [this] {
        m_p.abandon();
        m_p.setFrameTimeout(kNormalFrameTimeoutMs);
    };
    if (!m_p.enterProgrammingMode())
        return finish();
    const Sx1Extended extended = m_view.sx1Extended();
    m_view.showSx1Fields({});
    if (!m_p.enterProgrammingMode())
        return finish();
    m_p.showStatus(u(218));
    m_p.addProgress(1.0);
    // Besides checking the decoder, this fills m_written for the writeDecoder() call at the end.
    if (!readDecoder())
        return finish();
    // The extended byte and 128 go where writeDecoder() puts the parameter and address bytes, and
    // both must be in place before the write command.
    m_p.write(kRegisterLow, sx1ExtendedByte(extended));
    m_p.wait(600);
    m_p.addProgress(10);
    m_p.write(kRegisterHigh, 128);
    m_p.wait(600);
    m_p.addProgress(10);
    m_p.write(kRegisterCommand, kSx1Write);
    m_p.wait(600);
    m_p.addProgress(10);
    m_p.write(kRegisterCommand, kSx1Mode);
    if (!waitCycle())
        return finish();
    m_p.clock().sleepMs(200);
    writeDecoder();
    finish();
}

} // namespace locobase
