#pragma once

#include "simulator/Layout.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simulator {

// The SX bus modules of one bus: one module of each of the nine kinds, of which the operator
// puts one into its programming mode (bit 5 of address 106 set). That module listens on
// addresses 0..3: a register number written to address 0 puts the register's three bytes on
// addresses 1..3, and bytes written to 1..3 afterwards are kept in that register. The
// turntable also turns to a position written to its own address, and the bit-pattern module
// confirms a pattern on its address with 255.
class BusModules {
public:
    static constexpr int kModeAddress = 106;
    static constexpr int kTurnMs = 1500;
    static constexpr int kAnswerMs = 200;
    static constexpr int kPatternAddress = 20;

    explicit BusModules(Layout &layout);

    // "module KIND [paired] [BUS]", "module off", "module": a reply line, or nothing when the
    // line is not for the modules.
    std::optional<std::string> control(std::string_view line);
    static std::string helpText();

    // A write of the desk, after the layout stored it.
    void deskWrite(int bus, int address, uint8_t value, int64_t nowMs);
    // Carries out the module's delayed answers.
    void advance(int64_t nowMs);

    int activeKind() const { return m_active; }
    std::array<uint8_t, 3> registerBytes(int kind, int reg) const;

private:
    struct Module {
        std::map<int, std::array<uint8_t, 3>> registers;
        std::map<int, uint8_t> readOnly;   // register -> mask of bytes 1..3 (bit 0 = byte 1) the desk cannot set
        int lastRegister = 0;               // registers 1..last answer, with zeros until set
    };
    struct Due {
        int64_t atMs;
        int address;
        uint8_t value;
    };

    void activate(int kind, bool paired, int bus);
    void deactivate();
    void answer(int reg);
    void turntableWrite(int address, uint8_t value, int64_t nowMs);
    int turntableAddress() const;

    Layout &m_layout;
    std::array<Module, 9> m_modules{};
    int m_active = -1;
    int m_bus = 0;
    int m_selected = -1;
    int m_position = 0;
    std::vector<Due> m_due;
};

} // namespace simulator
