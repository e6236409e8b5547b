/*
 * Holds the text and bit conversions shared by the module code, followed by four small module
 * protocols, one per namespace. Programming runs from form text through numberOfField or
 * decimalOfField into a ModuleSequence, which is built here and returned to the caller. Where
 * input can be refused, the check either returns a message or leaves the reason in a plan.
 */
#include "busconf/ModuleTypes.h"

#include "common/Val.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace busconf {

int numberOfField(const std::string &text)
{
    return int(common::Val(text));
}

// Index 0 is the lowest bit, so entries 0 and 3 set give 1 + 8 = 9. The loop in four_register's
// fromAnswer unpacks with the same order; change both together.
int packBits(const std::array<bool, 8> &bits)
{
    int v = 0;
    for (int i = 0; i < 8; ++i)
        if (bits[size_t(i)])
            v |= 1 << i;
    return v;
}

std::string twoDecimals(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

double decimalOfField(const std::string &text)
{
    std::string t = text;
    // A decimal comma becomes a point before parsing, so "1,05" and "1.05" are read alike.
    std::replace(t.begin(), t.end(), ',', '.');
    return common::ValF(t);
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
    // The byte is shown at 0.8 of its value, rounded: 100 appears as 080 and 255 as 204.
    // scaledToByte divides by the same factor.
    f.scaled = common::zeroPadded(int(std::lround(answer.d[3] * 0.8)), 3);
    for (int i = 0; i < 8; ++i)
        f.second[size_t(i)] = (answer.d[1] >> i) & 1;
    return f;
}

int scaledToByte(const std::string &scaled)
{
    const long v = std::lround(numberOfField(scaled) / 0.8);
    // Clamping after the division keeps the result within one byte: a typed 300 gives 375 and is
    // written as 255.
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

// Returns an empty string when the input is acceptable. A blank address is reported before a
// missing bit, so one message comes back even if both are wrong.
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

namespace range_module {

namespace {
constexpr int64_t kReadPauseMs = 800;
constexpr int64_t kWritePauseMs = 700;
} // namespace

ModuleSequence readSequence(bool hardwareA)
{
    ModuleSequence s;
    s.askRegister(1, kReadPauseMs, AddressTag).askRegister(2, kReadPauseMs, ValueTag);
    if (hardwareA)
        s.askRegister(3, kReadPauseMs, SmallTag);
    for (int reg : {132, 133, 130, 131})
        s.askRegister(reg, kReadPauseMs, reg);
    return s;
}

std::string scaledText(int w, bool hardwareA)
{
    // The low bits count steps: three bits of 0.35 with hardwareA, otherwise five bits of 0.08. A
    // w of 11 gives 3 * 0.35 = 1.05 with hardwareA.
    return hardwareA ? twoDecimals((w % 8) * 0.35) : twoDecimals((w % 32) * 0.08);
}

// Bit 4 overrides bit 3 and yields -1, meaning neither choice of the pair; otherwise bit 3 picks 1
// or 0.
int secondPairFrom(int w)
{
    const bool bit3 = (w >> 3) & 1;
    const bool bit4 = (w >> 4) & 1;
    if (bit4)
        return -1;
    return bit3 ? 1 : 0;
}

std::string versionText(int x, int y)
{
    std::string v = std::to_string(y) + "." + std::to_string(x);
    // Pads on the left to seven characters, so with the leading space short versions line up at a
    // width of eight.
    if (v.size() < 7)
        v.insert(0, 7 - v.size(), ' ');
    return " " + v;
}

// Validates in order and returns at the first refusal, before anything is added to the sequence. A
// missing second choice is different: askSecond is set, but the sequence is still built, without
// the 8.
ProgramPlan programPlan(const ProgramInput &in)
{
    ProgramPlan plan;
    const int a = numberOfField(in.address);
    if (a < 0 || a > 111) {
        plan.refusalText = 624;
        return plan;
    }
    const double t = decimalOfField(in.scaled);
    const double limit = in.hardwareA ? 2.1 : 2.4;
    // The tiny tolerance keeps an entry exactly at the limit from being refused because of
    // floating-point rounding.
    if (t < 0 || t > limit + 1e-9) {
        plan.refusalText = 625;
        return plan;
    }
    int n = 0;
    int u = 0;
    if (in.hardwareA) {
        // Rounding to the nearest step absorbs division error. For 1.05 this gives 3; with the
        // second choice and thirdSecond set, n becomes 3 + 8 + 64 = 75.
        n = int(std::lround(t / 0.35));
        if (in.secondChosen)
            n += 8;
        else
            plan.askSecond = true;
        if (in.thirdSecond)
            n += 64;
        u = numberOfField(in.small);
        if (u < 0 || u > 7) {
            plan.smallRefusalText = 626;
            return plan;
        }
    } else {
        n = int(std::lround(t / 0.08));
    }
    // Values go out in pairs: a number to register 0, then its value to register 1, so the order
    // of the writes matters. Without hardwareA, u is still written, as 0.
    plan.sequence.write(0, 1, kWritePauseMs)
        .write(1, a, kWritePauseMs)
        .write(0, 2, kWritePauseMs)
        .write(1, n, kWritePauseMs)
        .write(0, 3, kWritePauseMs)
        .write(1, u, 100);
    return plan;
}

} // namespace range_module

} // namespace busconf
