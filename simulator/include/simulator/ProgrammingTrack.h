#pragma once

#include "simulator/Layout.h"

#include <array>
#include <cstdint>
#include <map>

namespace simulator {

// The command station's programming track: registers 104..107 and 109 of bus 0, and one
// simulated decoder per decoder system.
//
// Register 106 drives it: a byte with bit 6 set enters programming mode (which switches the
// track power off); with bit 7 as well it starts a request for the system in bits 0-2
// (1 SX1, 2 SX2, 3 Motorola, 6 DCC), a write when bit 3 is set. Register 109 shows bit 7 track
// power, bit 6 programming mode, bit 5 ready (in programming mode). A request clears ready at once and is done
// kWorkMs after the same byte arrives without bit 7 (or kSelfFinishMs after it started);
// then ready is set again. A byte without bit 6 leaves programming mode.
//
// Numbered parameters travel as 104 = number mod 100, 105 = number div 100, 107 = value;
// a read of a system without a decoder answers 105 = 255. SX1 decoders keep an address
// byte (105), a parameter byte (104) and an extended byte: writing the pair 0/0 selects the
// extended byte for the next read, writing 105 = 128 writes 104 as the extended byte.
class ProgrammingTrack {
public:
    static constexpr int kWorkMs = 100;
    static constexpr int kSelfFinishMs = 1000;
    static constexpr int kStatusAddress = 109;

    enum System { Sx1 = 1, Sx2 = 2, Motorola = 3, Dcc = 6 };

    explicit ProgrammingTrack(Layout &layout);

    // A desk write to bus 0 (stored in the layout already).
    void write(int address, uint8_t value, int64_t nowMs);
    void tick(int64_t nowMs);
    // A 6-byte main-track write (0x7A SX2, 0x7B DCC short, 0x7C DCC long address): the
    // decoder of that system takes it when the address is its own.
    void mainTrackWrite(const uint8_t *bytes);

    bool programming() const { return m_programming; }
    bool busy() const { return m_busy; }

    // The decoders' values: parameters and configuration variables by number.
    int value(System system, int number) const;
    void setValue(System system, int number, int value);
    void setDecoderPresent(System system, bool present);
    struct Sx1Decoder {
        uint8_t address = 3;
        uint8_t parameters = 0x5A;
        uint8_t extended = 0x08;
        bool extendedSelected = false;
    };
    Sx1Decoder &sx1() { return m_sx1; }
    // The address a decoder answers to on the main track.
    int address(System system) const;

private:
    void finish();
    void showStatus();
    void resetDefaults(System system);

    Layout &m_layout;
    bool m_programming = false;
    bool m_busy = false;
    int m_request = 0;
    int64_t m_dueMs = 0;
    Sx1Decoder m_sx1;
    std::map<int, std::map<int, int>> m_values;   // system -> number -> value
    std::map<int, bool> m_present;
};

} // namespace simulator
