/*
 * Carries out one numbered programming action on a decoder, going through m_p for the station and
 * prompts, and through m_view and m_table for what the user sees. run() refuses the action unless
 * the station answers and no throttle is open, then sets m_format and m_mode, which the handlers
 * rely on. A change to parameter 29 is decided in offerCv29() but only parked in m_pendingCv29;
 * tail() writes it later, so handlers normally finish through tail(). Decoder traffic is bracketed
 * by the programming frame timeout and a return to the normal one, and a new exit path has to keep
 * that pairing.
 */
#include "locobase/ProgrammingActions.h"

#include "common/TextLines.h"
#include "common/Val.h"

#include <algorithm>

namespace locobase {

namespace {
// Found in the high register after a read, this value is taken as the decoder not answering, and
// the value read with it is not used.
constexpr int kNoAnswer = 255;

int val(const std::string &text)
{
    return int(common::Val(text));
}

// The text padded on the left with "0" to four characters.
std::string fourDigits(const std::string &text)
{
    std::string t = common::trim(text);
    // At least four characters let callers take substr(0, 2) and substr(2, 2) without running off
    // the end. Longer text is kept whole.
    if (t.size() < 4)
        t.insert(0, 4 - t.size(), '0');
    return t;
}
} // namespace

// Builds the bytes for a write with track power on, or nullopt for a format that has no such
// command. Format 1 splits address and parameter into decimal pairs: address 1234, parameter 5,
// value 7 gives 0x7A, 12, 34, 0, 5, 7. The DCC formats split them into high and low binary bytes
// instead, so address 1234 becomes 4 and 210.
std::optional<MainTrackWrite> mainTrackWrite(int format, const std::string &locoAddress, int parameter, int value)
{
    const int address = val(fourDigits(locoAddress));
    const std::string number = fourDigits(std::to_string(parameter));
    if (format == 1) {
        const std::string a = fourDigits(locoAddress);
        return MainTrackWrite{0x7A, uint8_t(val(a.substr(0, 2))), uint8_t(val(a.substr(2, 2))),
                              uint8_t(val(number.substr(0, 2))), uint8_t(val(number.substr(2, 2))), uint8_t(value)};
    }
    const bool shortDcc = format >= 2 && format <= 4;
    const bool longDcc = format == 5 || format == 6 || format == 9;
    if (!shortDcc && !longDcc)
        return std::nullopt;
    const int n = val(number);
    return MainTrackWrite{uint8_t(shortDcc ? 0x7B : 0x7C), uint8_t(address >> 8), uint8_t(address & 0xFF),
                          uint8_t(n >> 8), uint8_t(n & 0xFF), uint8_t(value)};
}

// The last two numbers are the parameters holding the address, low part first: 1 then 2 for format
// 1, 18 then 17 for formats 5, 6 and 9. readAddress() depends on that order when it joins the two
// answers. An unlisted format gets a default Mode.
ProgrammingActions::Mode ProgrammingActions::modeOf(int format)
{
    switch (format) {
    case 1: return {1, true, 1, 2};
    case 2: case 3: case 4: return {2, false, 0, 0};
    case 5: case 6: case 9: return {2, true, 18, 17};
    case 7: case 8: return {3, false, 0, 0};
    default: return {};
    }
}

// Runs before run() changes anything, so a refused action leaves the format, the mode and the
// throttle state as they were.
bool ProgrammingActions::entryAllowed()
{
    if (!m_p.station().answering()) {
        m_p.prompts().message(p(470), u(335));
        return false;
    }
    if (m_view.throttleOpen()) {
        m_p.prompts().message(p(470), u(kCloseThrottleFirstText) + "      ");
        return false;
    }
    return true;
}

void ProgrammingActions::run(int action, bool fromList)
{
    if (!entryAllowed())
        return;
    // The mode has to be derived from the same format before the switch, because the handlers
    // choose parameters, address encoding and value limits from these two members.
    m_format = m_view.format();
    m_mode = modeOf(m_format);
    m_p.setFormat(m_format);
    m_p.setThrottleOpen(false);
    switch (action) {
    case ReadAddress: readAddress(); break;
    case WriteAddress: writeAddress(); break;
    case ReadParameter: readParameter(fromList); break;
    case WriteParameter: writeParameter(); break;
    case ReadAll: readAll(); break;
    // takeOver() does not call tail() itself, so it is called here.
    case TakeOver: takeOver(); tail(); break;
    case EditParameter: editParameter(); break;
    case WriteFunctionMap: writeFunctionMap(); break;
    case WriteAll: writeAll(); break;
    case ResetDecoder: resetDecoder(); break;
    default: break;   // the windows' toggles are the window side's
    }
}

// Black marks a value equal to the table's default. Any other value, or a parameter without a row,
// is blue below 100; from 100 on Unchanged is returned, which setRead() takes as keeping the row's
// colour.
ReadColour ProgrammingActions::readColour(int parameter, int value) const
{
    const ParameterDef *def = m_tables.sx2Row(parameter);
    if (def && val((*def)[kColumnDefault]) == value)
        return ReadColour::Black;
    return parameter < 100 ? ReadColour::Blue : ReadColour::Unchanged;
}

void ProgrammingActions::tail()
{
    if (!m_pendingCv29)
        return;
    const int value = *m_pendingCv29;
    // Cleared before the write, so the value is sent once and cannot carry over into a later
    // action.
    m_pendingCv29.reset();
    m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
    m_p.writeParameter(29, value, true);
    m_p.setFrameTimeout(kNormalFrameTimeoutMs);
}

// Reads parameter 29 and asks only if bit 5 (32) differs from what the caller wants. The other
// bits are kept: 6 becomes 38 for a long address, and 38 becomes 6 for a short one. A failed read
// or a "no" leaves nothing pending. The caller sets the programming timeout before this and calls
// tail() after it.
void ProgrammingActions::offerCv29(bool wantLong, int questionText)
{
    if (!m_p.requestParameter(29, true))
        return;
    const int v = value107();
    if (wantLong && !(v & 32) && m_p.prompts().askYesNo(p(470), p(questionText)))
        m_pendingCv29 = v | 32;
    else if (!wantLong && (v & 32) && m_p.prompts().askYesNo(p(470), p(questionText)))
        m_pendingCv29 = v & 223;
}

void ProgrammingActions::readAddress()
{
    // Emptied first, so a read that fails does not leave an earlier address on show.
    m_view.setAddressField("");
    m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
    const auto end = [this] {
        m_p.setFrameTimeout(kNormalFrameTimeoutMs);
        tail();
    };
    if (!m_p.requestParameter(m_mode.firstAddressParameter, false))
        return end();
    const int answer = m_p.reg(kRegisterHigh);
    const int v1 = value107();
    // This exit skips tail(); no change to parameter 29 has been offered yet at this point.
    if (answer == kNoAnswer) {
        m_p.leaveProgrammingMode();
        m_p.prompts().message(p(470), p(492));
        m_p.setFrameTimeout(kNormalFrameTimeoutMs);
        return;
    }
    if (m_mode.mode != 1 && m_mode.mode != 2) {
        // Motorola: the first answer is all there is.
        m_p.leaveProgrammingMode();
        return end();
    }
    // In mode 2 a further request follows in offerCv29(), which passes true itself, so the flag is
    // true here only for mode 1.
    if (!m_p.requestParameter(m_mode.secondAddressParameter, m_mode.mode == 1))
        return end();
    const int v2 = value107();
    if (m_mode.mode == 1) {
        // The padding keeps the decimal pair intact: v2 = 12 and v1 = 5 give 1205, not 125.
        m_view.setAddressField(std::to_string(v2) + common::zeroPadded(v1, 2));
    } else {
        // writeAddress() sets the top two bits of parameter 17 with 192, so they are masked off
        // here: 196 and 210 give 4 * 256 + 210 = 1234.
        m_view.setAddressField(std::to_string((v2 & 63) * 256 + v1));
        offerCv29(true, 529);
    }
    // Compared as numbers, so 0003 and 3 count as the same address and raise no question.
    if (val(m_view.locoAddress()) != val(m_view.addressField()) && m_p.prompts().askYesNo(p(470), u(346)))
        m_view.setLocoAddress(m_view.addressField());
    end();
}

void ProgrammingActions::writeAddress()
{
    if (common::trim(m_view.addressField()).empty()) {
        m_p.prompts().message(p(470), p(491));
        return tail();
    }
    // Padding puts the digits in fixed places: 305 becomes 0305, so format 1 writes 5 to parameter
    // 1 and 3 to parameter 2.
    const std::string a = fourDigits(m_view.addressField());
    if (m_format == 1) {
        m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
        m_p.writeParameter(1, val(a.substr(2, 2)), true);
        m_p.writeParameter(2, val(a.substr(0, 2)), true);
        m_p.setFrameTimeout(kNormalFrameTimeoutMs);
    } else if (m_format == 5 || m_format == 6 || m_format == 9) {
        m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
        // Address 1234 is sent as 4 | 192 = 196 in parameter 17 and 210 in parameter 18.
        m_p.writeParameter(17, (val(a) >> 8) | 192, true);
        m_p.writeParameter(18, val(a) & 255, true);
        offerCv29(true, 529);
        m_p.setFrameTimeout(kNormalFrameTimeoutMs);
    }
    tail();
}

void ProgrammingActions::readParameter(bool fromList)
{
    const int row = fromList ? m_view.selectedTableRow() : -1;
    // Either source yields an item text that parameterOfItem() turns into a number; an empty text
    // means nothing is selected.
    const std::string item = fromList ? (row >= 0 ? m_table.row(row).label : std::string())
                                      : m_view.selectedParameterItem();
    if (item.empty()) {
        m_p.prompts().message(p(490), p(493));
        m_p.setFrameTimeout(kNormalFrameTimeoutMs);
        return tail();
    }
    const int number = parameterOfItem(item);
    if (fromList) {
        // The old value is blanked before the request, so a failed read shows an empty cell and
        // not a stale number.
        m_table.setRead(row, "", ReadColour::Unchanged);
        m_view.tableChanged();
    } else {
        m_view.setValueField("");
    }
    m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
    if (!m_p.requestParameter(number, false)) {
        m_p.setFrameTimeout(kNormalFrameTimeoutMs);
        return tail();
    }
    const int answer = m_p.reg(kRegisterHigh);
    const int v = value107();
    if (answer == kNoAnswer) {
        m_p.leaveProgrammingMode();
        m_p.prompts().message(p(470), p(492));
        m_p.setFrameTimeout(kNormalFrameTimeoutMs);
        return;
    }
    if (fromList) {
        m_table.setRead(row, common::zeroPadded(v, 3), readColour(number, v));
        m_view.tableChanged();
    } else {
        m_view.setValueField(std::to_string(v));
    }
    if (m_mode.mode == 2 && number == 1 && m_mode.longAddress) {
        // A long-address loco whose decoder uses its short address: offer to switch.
        offerCv29(false, 538);
    } else {
        // Other reads leave programming mode here explicitly; the branch above goes on with
        // another request in offerCv29() instead.
        m_p.leaveProgrammingMode();
        m_p.wait(100);
    }
    m_p.setFrameTimeout(kNormalFrameTimeoutMs);
    tail();
}

// A missing row or an empty maximum means 255, and the clamp keeps any table entry within one
// byte.
int ProgrammingActions::parameterMaximum(int number, bool sx2) const
{
    const ParameterDef *def = nullptr;
    if (sx2)
        def = m_tables.sx2Row(number);
    else if (number >= 0 && number < int(m_tables.dcc.size()))
        def = &m_tables.dcc[size_t(number)];
    const std::string maximum = def ? common::trim((*def)[kColumnMaximum]) : std::string();
    return maximum.empty() ? 255 : std::clamp(val(maximum), 0, 255);
}

// Takes one to three plain decimal digits not above the maximum; otherwise it shows the limit and
// returns nullopt, so callers need no message of their own. With a maximum of 127, "127" passes
// while "128", "-1" and "0005" are refused. The length is tested before the conversion, which
// therefore sees short numbers only.
std::optional<int> ProgrammingActions::acceptedValue(int titleText, int number, bool sx2, const std::string &typed)
{
    const std::string text = common::trim(typed);
    const int maximum = parameterMaximum(number, sx2);
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || text.size() > 3 || val(text) > maximum) {
        m_p.prompts().message(p(titleText), u(310) + common::zeroPadded(number, 3) + "\n" + u(311) + "\n\n" + u(312) +
                                                common::zeroPadded(maximum, 3));
        return std::nullopt;
    }
    return val(text);
}

void ProgrammingActions::writeParameter()
{
    const std::string item = m_view.selectedParameterItem();
    if (item.empty()) {
        m_p.prompts().message(p(470), p(493));
        return tail();
    }
    const int number = parameterOfItem(item);
    const std::string valueText = common::trim(m_view.valueField());
    if (valueText.empty()) {
        m_p.prompts().message(p(470), p(494));
        return tail();
    }
    // Mode 1 takes its limits from the SX2 table, the other modes from the DCC table.
    const std::optional<int> accepted = acceptedValue(470, number, modeOf(m_format).mode == 1, valueText);
    if (!accepted)
        return tail();
    const int v = *accepted;
    // With power on, a main-track write is offered if the format has a frame for it. Answering no,
    // or a format without a frame, falls through to the normal programming write below.
    if (m_p.reg(kRegisterStatus) & kStatusPower) {
        const std::string address = m_view.locoAddress();
        if (const auto frame = mainTrackWrite(m_format, address, number, v)) {
            const std::string question = p(530) + "\n\n" + p(531) + "\n" + p(532) + fourDigits(address) + p(533) +
                                         "\n" + p(534) + "\n\n";
            if (m_p.prompts().askYesNo(p(470), question)) {
                // Queuing the frame ends the action, so no programming write and no question about
                // parameter 29 follow.
                m_p.station().queueMainTrackWrite(*frame);
                return;
            }
        }
    }
    m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
    m_p.writeParameter(number, v, true);
    m_p.setFrameTimeout(kNormalFrameTimeoutMs);
    // Parameter 1 holds the short address, so writing it on a long-address format leads to the
    // same offer as reading it does: clear bit 5 of parameter 29. tail() then sends the result.
    if ((m_format == 5 || m_format == 6 || m_format == 9) && number == 1) {
        m_p.wait(300);
        m_p.setFrameTimeout(kProgrammingFrameTimeoutMs);
        offerCv29(false, 538);
        m_p.setFrameTimeout(kNormalFrameTimeoutMs);
    }
    tail();
}

} // namespace locobase
