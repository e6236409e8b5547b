/*
 * Holds the fixed table of decoder formats and hands out its rows by index. The index is the
 * format number by which other code picks a format, so the order of the rows must not change.
 */
#include "locobase/DecoderFormats.h"

namespace locobase {

namespace {

using StepMap = std::array<uint8_t, 32>;

// Steps 1..n, then 0.
constexpr StepMap firstSteps(int n)
{
    // For n = 14, m[14] is 14 and m[15] to m[31] are 0, so an entry of 0 past index 0 marks a step
    // the format lacks.
    StepMap m{};
    for (int s = 1; s <= 31; ++s)
        m[size_t(s)] = uint8_t(s <= n ? s : 0);
    return m;
}

// Spreads 31 steps over 1..127: index 4 gives 14 and index 31 gives 127.
constexpr StepMap kSx2Steps = {0,  1,  5,  9,  14, 18, 22, 26, 30, 35,  39,  43,  47,  51,  56,  60,
                               64, 68, 72, 77, 81, 85, 89, 93, 98, 102, 106, 110, 114, 119, 123, 127};
constexpr StepMap k126Steps = {0,  1,  5,  9,  14, 18, 22, 26, 30, 34,  39,  43,  47,  51,  55,  59,
                               64, 68, 72, 76, 80, 84, 89, 93, 97, 101, 105, 109, 114, 118, 122, 126};

const DecoderFormat kFormats[kDecoderFormatCount] = {
    {"SELECTRIX    (SX1)", 99, 31, 3, 579, "SX1-31", firstSteps(31)},
    {"SELECTRIX 2 (SX2)", 9999, 127, 4, 142, "SX2-127", kSx2Steps},
    {"DCC kurz,   14 FS", 127, 14, 3, 1150, "DCCK14", firstSteps(14)},
    {"DCC kurz,   28 FS", 127, 28, 3, 570, "DCCK28", firstSteps(28)},
    {"DCC kurz, 126 FS", 127, 126, 3, 143, "DCCK126", k126Steps},
    {"DCC lang,   28 FS", 9999, 28, 4, 570, "DCCL28", firstSteps(28)},
    {"DCC lang, 126 FS", 9999, 126, 4, 143, "DCCL126", k126Steps},
    {"Märklin Mot. alt", 255, 14, 3, 1150, "MM-A", firstSteps(14)},
    {"Märklin Mot. neu", 255, 14, 3, 1150, "MM-N", firstSteps(14)},
    {"DCC lang,   14 FS", 9999, 14, 4, 1150, "DCCL14", firstSteps(14)},
    {"Märklin MFX", 9999, 126, 4, 143, "MM-4", k126Steps},
};

} // namespace

// The row is part of a constant table, so the pointer stays valid and the caller must not free it.
const DecoderFormat *decoderFormat(int index)
{
    return index >= 0 && index < kDecoderFormatCount ? &kFormats[index] : nullptr;
}

} // namespace locobase
