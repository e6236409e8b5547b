#include "busconf/ModuleTypes.h"

#include "common/Val.h"

#include <algorithm>
#include <cmath>

namespace busconf {

int numberOfField(const std::string &text)
{
    return int(common::Val(text));
}

int packBits(const std::array<bool, 8> &bits)
{
    int v = 0;
    for (int i = 0; i < 8; ++i)
        if (bits[size_t(i)])
            v |= 1 << i;
    return v;
}

namespace address_module {

ModuleSequence readSequence()
{
    ModuleSequence s;
    s.read(kAnswerTag);
    return s;
}

std::string shownAddress(const SequenceAnswer &answer)
{
    return common::zeroPadded(answer.d[0], 3);
}

ModuleSequence programSequence(const std::string &addressField)
{
    const int a = numberOfField(addressField);
    ModuleSequence s;
    s.write(0, a, 400).write(0, a, 100);
    return s;
}

} // namespace address_module

namespace four_register {

ModuleSequence readSequence()
{
    ModuleSequence s;
    s.read(kAnswerTag);
    return s;
}

Fields fromAnswer(const SequenceAnswer &answer)
{
    Fields f;
    f.address = common::zeroPadded(answer.d[0], 3);
    f.value = common::zeroPadded(answer.d[2], 3);
    f.scaled = common::zeroPadded(int(std::lround(answer.d[3] * 0.8)), 3);
    for (int i = 0; i < 8; ++i)
        f.second[size_t(i)] = (answer.d[1] >> i) & 1;
    return f;
}

int scaledToByte(const std::string &scaled)
{
    const long v = std::lround(numberOfField(scaled) / 0.8);
    return int(std::clamp(v, 0L, 255L));
}

ModuleSequence programSequence(const Fields &fields)
{
    ModuleSequence s;
    s.write(0, numberOfField(fields.address), 100)
        .write(1, packBits(fields.second), 100)
        .write(2, numberOfField(fields.value), 100)
        .write(3, scaledToByte(fields.scaled), 100);
    return s;
}

} // namespace four_register

namespace bit_pattern {

namespace {
bool blank(const std::string &text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}
} // namespace

std::string check(const std::string &addressField, const std::array<bool, 8> &bits)
{
    if (blank(addressField))
        return kNoAddress;
    if (packBits(bits) == 0)
        return kNoBit;
    return {};
}

ModuleSequence programSequence(const std::string &addressField, const std::array<bool, 8> &bits)
{
    const int a = numberOfField(addressField);
    ModuleSequence s;
    s.write(a, packBits(bits), 0).waitForValue(a, 255, kConfirmTimeoutMs, kConfirmTag, 2000, 3000);
    return s;
}

} // namespace bit_pattern

} // namespace busconf
