#pragma once

#include "locobase/DecoderProgrammer.h"

#include <array>
#include <string>

namespace locobase {

// The SX1 panel's five fields: the address (502), 533 (parameter bits 0-2), 534 (bits 3-5),
// 535 (bits 6-7, shown plus 1) and 536 (address bit 7, shown plus 1).
struct Sx1Fields {
    std::array<std::string, 5> text;
    bool operator==(const Sx1Fields &) const = default;
};
enum Sx1Field { kSx1Address = 0, kSx1Field533, kSx1Field534, kSx1Field535, kSx1Field536 };

// The extended byte's gadgets: one of the options 547..550 (-1: none ticked) and the check
// boxes 539, 540, 541, 542, 543.
struct Sx1Extended {
    int option = -1;
    std::array<bool, 5> checks{};
    bool operator==(const Sx1Extended &) const = default;
};

Sx1Fields sx1FieldsFromBytes(int addressByte, int parameterByte);
// The address byte and the parameter byte of checked fields.
std::pair<int, int> sx1BytesFromFields(const Sx1Fields &fields);
// The first field whose value is out of range (address 0..111, 533 and 534 0..7, 535 1..4,
// 536 0..2), -1 when all pass.
int firstBadSx1Field(const Sx1Fields &fields);
Sx1Extended sx1ExtendedFromByte(int byte);
int sx1ExtendedByte(const Sx1Extended &extended);

// The SX1 panel as the sequences see it; calls come from the programming thread.
class Sx1View {
public:
    virtual ~Sx1View() = default;
    virtual Sx1Fields sx1Fields() const = 0;
    virtual void showSx1Fields(const Sx1Fields &fields) = 0;
    virtual void focusSx1Field(int field) = 0;
    virtual Sx1Extended sx1Extended() const = 0;
    virtual void showSx1Extended(const Sx1Extended &extended) = 0;
};

// SX1 decoders: the address byte and the parameter byte, and the extended byte reached by
// selecting it with the pair 0/0 and writing the normal pair back afterwards.
class Sx1Programmer {
public:
    enum Mode { Read = 0, Write = 1, ReadExtended = 2, WriteExtended = 3 };

    Sx1Programmer(DecoderProgrammer &programmer, Sx1View &view) : m_p(programmer), m_view(view) {}

    void run(int mode);

    // The station went busy and ready again.
    bool waitCycle();
    bool readDecoder();
    bool writeDecoder();

private:
    void readNormal();
    void writeNormal();
    void readExtended();
    void writeExtended();
    bool waitPreviousDone();
    std::string u(int n) const { return m_p.u(n); }

    DecoderProgrammer &m_p;
    Sx1View &m_view;
    Sx1Fields m_written;   // the pair a write sends
};

} // namespace locobase
