#pragma once

#include "buswatch/StationImage.h"

#include <array>
#include <optional>
#include <string>

namespace buswatch {

// Which function boxes a decoder system offers.
enum class FunctionBoxes : uint8_t { All, None, F1to4 };

struct DecoderSystem {
    const char *text;
    uint8_t format;       // LocoSlotFormat it registers
    bool modeFlag;        // wants the slot's mode flag set
    int sliderMax;
    FunctionBoxes functions;
};

constexpr int kDecoderSystemCount = 8;
const std::array<DecoderSystem, kDecoderSystemCount> &decoderSystems();

// The value a speed request carries for slider position v: SX2 as set; the other systems
// 0 for stop and v + 1 for step v (1 is the emergency stop).
uint8_t speedRequestValue(uint8_t format, int v);

// What the panel shows for a slot.
struct PanelView {
    int systemItem = 0;
    int sliderMax = 127;
    FunctionBoxes functions = FunctionBoxes::All;
    int slider = 0;
    std::string speedText;   // the number beside the slider, "NHLT" for an emergency stop
    bool light = false;
    bool direction = false;
    uint16_t functionBits = 0;   // bit 0 = F1
};
// The panel's values from a slot's bytes; modeCorrectionPending counts as the mode flag set.
// Nothing for a free slot or one of an unknown format.
std::optional<PanelView> panelViewOf(const ImageBytes &image, int slot, bool modeCorrectionPending);

// FindSlotForLoco: the slot that holds the loco already, and the first free slot.
struct SlotSearch {
    int holding = -1;
    int free = -1;
};
SlotSearch findSlotForLoco(const ImageBytes &image, int slots, LocoAddressBytes address, uint8_t format);

} // namespace buswatch
