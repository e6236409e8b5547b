/*
 * Translates tagged register answers into editable fields, and the fields back into register
 * writes. The tag, not the arrival order, tells showAnswer which field to fill; programSequence
 * writes the same layout, packing channels through channelByte.
 */
#include "busconf/FunctionModule.h"

#include "common/Val.h"

namespace busconf::function_module {

namespace {
constexpr int64_t kReadPauseMs = 700;
} // namespace

ModuleSequence readSequence()
{
    ModuleSequence s;
    return s.askRegisters(1, 10, kReadPauseMs);
}

void showAnswer(const SequenceAnswer &answer, Fields &f)
{
    const int d1 = answer.d[1];
    if (answer.tag == 1) {
        f.first = common::zeroPadded(d1, 3);
    } else if (answer.tag == 2) {
        f.second = common::zeroPadded(d1, 3);
    } else if (answer.tag >= 3 && answer.tag <= 10) {
        Channel &c = f.channels[size_t(answer.tag - 3)];
        // Bits 0-3 hold function, bit 4 is the flag and bits 5-7 hold parameter: 181 gives
        // function 5, flag set, parameter 5.
        c.function = d1 % 16;
        c.bit4 = d1 & 16;
        c.parameter = (d1 / 32) % 8;
    }
}

int codeOfItem(const std::string &itemText, int digits)
{
    return numberOfField(itemText.substr(0, size_t(digits)));
}

int channelByte(const Channel &c)
{
    // The masks keep an oversized function or parameter out of neighbouring bits; 5, 5 and the
    // flag give 5 + 160 + 16 = 181.
    return ((c.function & 15) | ((c.parameter & 7) * 32)) + (c.bit4 ? 16 : 0);
}

ModuleSequence programSequence(const Fields &f)
{
    ModuleSequence s;
    s.writeRegister(1, numberOfField(f.first), 400, 200).writeRegister(2, numberOfField(f.second), 400, 200);
    for (int k = 0; k < kChannels; ++k)
        s.writeRegister(3 + k, channelByte(f.channels[size_t(k)]), 400, 200);
    return s;
}

} // namespace busconf::function_module
