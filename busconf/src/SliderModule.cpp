/*
 * Builds the read, program and live-control sequences for a slider module and converts its answers
 * and saved lines. Most exchanges first write a register number to 0 and then use the registers
 * from 1 upwards for its contents. showAnswer derives a version number, which programSequence
 * takes to decide whether the extra field is sent. Saved lines have fixed columns, so fileLine,
 * parseFileLine and the two functions that use parsed lines depend on one layout.
 */
#include "busconf/SliderModule.h"

#include "common/Val.h"

namespace busconf::slider_module {

namespace {
constexpr int64_t kPauseMs = 700;

std::string column(const std::string &line, size_t first, size_t count)
{
    // substr throws when its start lies beyond the end, so a short or empty line yields empty text
    // here instead.
    return first < line.size() ? line.substr(first, count) : std::string();
}
} // namespace

ModuleSequence readSequence()
{
    ModuleSequence s;
    // The last read follows the selection of 12 and carries kVersionTag, which is how showAnswer
    // tells the version from the first answer.
    s.askRegister(1, kPauseMs, 1).write(0, 12, kPauseMs).write(1, 0, kPauseMs).read(kVersionTag);
    return s;
}

std::string versionText(int version)
{
    const std::string digits = std::to_string(version);
    // Only the first two digits count, and a missing second digit becomes 0: 35 gives "3.05" and 5
    // gives "5.00".
    const std::string second = digits.size() > 1 ? digits.substr(1, 1) : "0";
    return digits.substr(0, 1) + "." + common::zeroPadded(numberOfField(second), 2);
}

void showAnswer(const SequenceAnswer &a, Fields &f, int &version, LiveFields &live)
{
    if (a.tag == 1) {
        // A first value below 1 blanks both fields, even if the second value holds something.
        if (a.d[1] < 1) {
            f.first.clear();
            f.second.clear();
        } else {
            f.first = common::zeroPadded(a.d[1], 3);
            f.second = common::zeroPadded(a.d[2], 3);
        }
    } else if (a.tag == kVersionTag) {
        // The cast makes the byte signed: 200 becomes -56, which falls below both thresholds and
        // leads to LiveFields::Off.
        version = int8_t(a.d[1]);
        f.version = versionText(version);
        if (version >= 30) {
            live = LiveFields::OnWithExtra;
            f.extra = std::to_string(a.d[2]);
        } else {
            live = version >= 20 ? LiveFields::On : LiveFields::Off;
        }
    }
}

ModuleSequence programSequence(const Fields &f, int version)
{
    ModuleSequence s;
    s.write(0, 1, 400).write(1, numberOfField(f.first), 100).write(2, numberOfField(f.second), 100);
    // The extra field goes to register 2 under selection 12, and only from version 30, the same
    // threshold at which showAnswer fills it.
    if (version >= 30)
        s.write(0, 12, 400).write(2, numberOfField(f.extra), 100);
    return s;
}

ModuleSequence liveChannelSequence(int channel)
{
    ModuleSequence s;
    s.askRegister(channel + 1, kPauseMs, kLiveChannelTag);
    return s;
}

ModuleSequence pairReadSequence()
{
    ModuleSequence s;
    s.askRegister(11, kPauseMs, kPairTag);
    return s;
}

ModuleSequence pairWriteSequence(const std::string &liveAddress, int a, int b)
{
    ModuleSequence s;
    s.write(0, 11, kPauseMs).write(1, numberOfField(liveAddress), 100).write(2, a, 100).write(3, b, 100);
    return s;
}

ModuleSequence channelValueSequence(int channel, int slot, int value)
{
    ModuleSequence s;
    // Channels and slots count from 0 here: channel 2, slot 1 selects 3 and writes the value to
    // register 2.
    s.write(0, channel + 1, 400).write(1 + slot, value, 100);
    return s;
}

ModuleSequence functionSequence(int channel, int code)
{
    ModuleSequence s;
    // Code 128 gets a longer pause because the channel is read back straight afterwards; that
    // answer arrives under kLiveChannelTag.
    s.write(0, 10, 500).write(1, channel, 0).write(2, code, code == 128 ? 300 : 100);
    if (code == 128)
        s.append(liveChannelSequence(channel));
    return s;
}

ModuleSequence fileSaveSequence()
{
    ModuleSequence s;
    for (int reg = 1; reg <= kRegisters; ++reg)
        s.askRegister(reg, 800, reg);
    return s;
}

std::string fileLine(int reg, int a, int b, int c)
{
    // Two-digit register, then three-digit values, joined by a comma and a space: "03, 012, 045,
    // 007". The field starts at 0, 4, 9 and 14 in parseFileLine rest on these widths.
    return common::zeroPadded(reg, 2) + ", " + common::zeroPadded(a, 3) + ", " + common::zeroPadded(b, 3) + ", "
           + common::zeroPadded(c, 3);
}

FileLine parseFileLine(const std::string &line)
{
    // Both the text and the number of a value are kept: fileView shows the text as saved, while
    // fileProgramSequence writes the number. Columns missing from a short line become empty text.
    FileLine f;
    f.reg = numberOfField(column(line, 0, 2));
    f.aText = column(line, 4, 3);
    f.bText = column(line, 9, 3);
    f.cText = column(line, 14, 3);
    f.a = numberOfField(f.aText);
    f.b = numberOfField(f.bText);
    f.c = numberOfField(f.cText);
    return f;
}

ModuleSequence fileProgramSequence(const std::vector<std::string> &lines)
{
    ModuleSequence s;
    for (const std::string &line : lines) {
        const FileLine f = parseFileLine(line);
        // Registers 10 and 12 are kept out of the general write. For 12, the branch below sends
        // just the second value, and only when it is above 0; lines with other numbers write
        // nothing.
        if (f.reg >= 1 && f.reg <= kRegisters && f.reg != 10 && f.reg != 12) {
            s.write(0, f.reg, kPauseMs).write(1, f.a, 100).write(2, f.b, 100).write(3, f.c, 100);
            // The tag carries the register number, so an answer shows how far programming has got.
            s.read(kFileProgressTag + f.reg);
        } else if (f.reg == 12 && f.b > 0) {
            s.write(0, 12, kPauseMs).write(2, f.b, 100);
        }
        // Placed after every line, including ignored ones, so cancelling falls between registers
        // and not inside one group of writes.
        s.cancelPoint();
    }
    return s;
}

std::vector<std::string> fileView(const std::vector<std::string> &lines, const channel_module::TextLookup &t)
{
    static const char *const kMarks[8] = {" 1:   ", " 2:   ", " 3:   ", " 4:   ", " 5:   ", " 6:   ", " 7:   ", " 8:   "};
    std::vector<std::string> out;
    for (const std::string &line : lines) {
        const FileLine f = parseFileLine(line);
        if (f.reg == 1) {
            out.push_back(t(512) + f.aText + t(513) + f.bText);
            out.emplace_back();
        } else if (f.reg >= 2 && f.reg <= 9) {
            out.push_back(t(514) + kMarks[f.reg - 2] + t(515) + f.aText + t(516) + f.bText + t(517) + f.cText);
        } else if (f.reg == 11) {
            out.push_back(f.a == 0 ? t(518) : t(519) + f.aText + t(520) + f.bText + t(521) + f.cText);
            out.emplace_back();
        } else if (f.reg == 12) {
            // The added spaces guarantee that positions 1 and 2 exist even for empty text. A saved
            // "035" gives the digits 3 and 5, shown as "3.5".
            const std::string a = f.aText + "   ";
            // A tens digit of 3 to 9 matches the version threshold of 30 elsewhere, so the extra
            // value is listed too, ahead of the version line.
            if (a[1] >= '3' && a[1] <= '9')
                out.push_back(t(523) + column(f.bText, 1, 2));
            out.push_back(t(522) + a.substr(1, 1) + "." + a.substr(2, 1));
        } else {
            out.emplace_back();
        }
    }
    return out;
}

} // namespace busconf::slider_module
