#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The decoder formats a loco of the loco database can have (its format index 0..10).
namespace locobase {

constexpr int kDecoderFormatCount = 11;

struct DecoderFormat {
    const char *name;
    int highestAddress;
    int topStep;
    int addressDigits;
    int speedometerFactor;   // degrees of needle travel per internal step x 100
    const char *shortName;
    // The decoder step each internal step 1..31 sends (index 0 unused, 0 = none).
    std::array<uint8_t, 32> stepMap;
};

// The format of an index, nullptr outside 0..10.
const DecoderFormat *decoderFormat(int index);

} // namespace locobase
