/*
 * Translates between a loco slot of the station image and what a loco panel shows. decoderSystems
 * is the fixed list that panelViewOf indexes, so the row order and the item numbers used there
 * must change together. speedRequestValue turns a slider position into the speed to send, and
 * panelViewOf undoes that when it reads the speed back. findSlotForLoco scans the same image for a
 * slot to use. Nothing here keeps state between calls that can change.
 */
#include "buswatch/LocoPanelModel.h"

namespace buswatch {

const std::array<DecoderSystem, kDecoderSystemCount> &decoderSystems()
{
    static const std::array<DecoderSystem, kDecoderSystemCount> systems = {{
        {"SELECTRIX SX2", FormatSx2, false, 127, FunctionBoxes::All},
        {"DCC kurze Adresse   14 FS", FormatDccShort, true, 14, FunctionBoxes::All},
        {"DCC kurze Adresse   28 FS", FormatDccShort, false, 28, FunctionBoxes::All},
        {"DCC kurze Adresse 126 FS", FormatDccShort126, false, 126, FunctionBoxes::All},
        {"DCC lange Adresse   28 FS", FormatDccLong28, false, 28, FunctionBoxes::All},
        {"DCC lange Adresse 126 FS", FormatDccLong126, false, 126, FunctionBoxes::All},
        {"Märklin Motorola - Alt", FormatMotorola, true, 14, FunctionBoxes::None},
        {"Märklin Motorola - Neu", FormatMotorola, false, 14, FunctionBoxes::F1to4},
    }};
    return systems;
}

uint8_t speedRequestValue(uint8_t format, int v)
{
    if (v < 0)
        v = 0;
    if (format == FormatSx2)
        return uint8_t(v > 127 ? 127 : v);
    // The value 1 is left out because panelViewOf shows it as NHLT: 0 stays 0, 1 becomes 2, and
    // 126 or more becomes 127.
    return v > 0 ? uint8_t(v > 126 ? 127 : v + 1) : 0;
}

std::optional<PanelView> panelViewOf(const ImageBytes &image, int slot, bool modeCorrectionPending)
{
    if (slot < 0 || slot >= 32)
        return std::nullopt;
    auto col = [&](int c) { return image[size_t(slotOffset(slot, c))]; };
    const uint8_t format = col(ColFormat), flags = col(ColAddressLow), speed = col(ColSpeed);
    // Two list rows can share one format code, so bit 0 of the low address byte picks between
    // them; a pending correction counts as already set.
    const bool mode = (flags & 1) || modeCorrectionPending;
    PanelView v;
    switch (format) {
    case FormatSx2: v.systemItem = 0; break;
    case FormatDccShort: v.systemItem = mode ? 1 : 2; break;
    case FormatDccShort126: v.systemItem = 3; break;
    case FormatDccLong28: v.systemItem = 4; break;
    case FormatDccLong126: v.systemItem = 5; break;
    case FormatMotorola: v.systemItem = mode ? 6 : 7; break;
    default: return std::nullopt;
    }
    const DecoderSystem &system = decoderSystems()[size_t(v.systemItem)];
    v.sliderMax = system.sliderMax;
    v.functions = system.functions;
    const int step = speed & 0x7F;
    if (format == FormatSx2) {
        v.slider = step;
        v.speedText = std::to_string(step);
    } else if (step == 1) {
        v.slider = 0;
        v.speedText = "NHLT";
    } else {
        // Step 5 shows as 4, the slider value that speedRequestValue sends as 5.
        v.slider = step == 0 ? 0 : step - 1;
        v.speedText = std::to_string(v.slider);
    }
    v.light = flags & 2;
    v.direction = speed & 0x80;
    v.functionBits = uint16_t(col(ColF1to8) | (col(ColF9to16) << 8));
    return v;
}

SlotSearch findSlotForLoco(const ImageBytes &image, int slots, LocoAddressBytes address, uint8_t format)
{
    SlotSearch r;
    for (int s = 0; s < slots && s < 32; ++s) {
        const uint8_t f = image[size_t(slotOffset(s, ColFormat))];
        if (f == 0) {
            if (r.free < 0)
                r.free = s;
            continue;
        }
        const LocoAddressBytes held{image[size_t(slotOffset(s, ColAddressHigh))], image[size_t(slotOffset(s, ColAddressLow))]};
        // The format has to match as well: number 3 encodes to the bytes 0 and 12 both as short
        // DCC and as Motorola.
        if (r.holding < 0 && f == format && sameLocoAddress(held, address))
            r.holding = s;
    }
    return r;
}

} // namespace buswatch
