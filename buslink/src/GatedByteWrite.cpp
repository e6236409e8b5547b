#include "buslink/GatedByteWrite.h"

namespace buslink {

GateAnswer writeGatedByte(const diagram::Layout &layout, const AddressIndex &index, SwitchBus &bus,
                          const BusWrite &write, const GateRequester &who)
{
    if (!isValidLine(write.line) || write.address < 0 || write.address > 127)
        return writeRefused(diagram::KindSxBit, write.address);
    const int before = bus.valueToBe(write.line, write.address) & 0xFF;
    const GateAnswer answer =
        InterlockingGate(layout).mayWriteByte(index, write.line, write.address, before, write.value & 0xFF, who);
    if (!answer.allowed())
        return answer;
    // The sending judges a turnout bit again for the same requester.
    BusWrite stamped = write;
    stamped.requester = who.name;
    stamped.route = who.route;
    const bool written = stamped.evaluateWhenSent ? bus.queueWrite(stamped) : bus.writeAndEvaluate(stamped);
    return written ? GateAnswer{} : writeRefused(diagram::KindSxBit, write.address);
}

bool byteHoldsInterlockedObject(const AddressIndex &index, int line, int address)
{
    for (int bit = 0; bit < AddressIndex::Bits; ++bit)
        for (const AddressAssignment &e : index.cell(line, address, bit))
            if (e.kind == KindTurnout || e.kind == KindTurnoutFeedback || e.kind == KindSignal)
                return true;
    return false;
}

GateAnswer writeLineByte(const diagram::Layout &layout, const AddressIndex &index, SwitchBus &bus,
                         const BusWrite &write, const GateRequester &who, LineByte how)
{
    if (!isValidLine(write.line) || write.address < 0 || write.address > 127)
        return writeRefused(diagram::KindSxBit, write.address);
    if (!byteHoldsInterlockedObject(index, write.line, write.address)) {
        bool written = true;
        switch (how) {
        case LineByte::Evaluated:
            written = bus.writeAndEvaluate(write);
            break;
        case LineByte::Queued:
            written = bus.queueWrite(write);
            break;
        case LineByte::Announced:
            written = bus.queueWrite(write);
            if (written)
                bus.announce(write.line, write.address, write.value);
            break;
        case LineByte::LocoByte:
            bus.writeLocoByte(write.address, write.value);
            break;
        }
        return written ? GateAnswer{} : writeRefused(diagram::KindSxBit, write.address);
    }
    const GateAnswer answer = writeGatedByte(layout, index, bus, write, who);
    // A stop is never refused: a loco's speed 0 goes out on its speed bits alone, the rest of
    // the byte as the station has it, whatever the gate says of the objects on the byte (the
    // clash of a loco and a turnout or signal on one byte is told when the layout is read).
    constexpr int kSpeedBits = 0x1F;
    const int before = bus.valueToBe(write.line, write.address) & 0xFF;
    const bool stops = (before & kSpeedBits) != 0 && (write.value & kSpeedBits) == 0;
    if (answer.allowed() || answer.reason == GateReason::WriteRefused || !stops)
        return answer;
    BusWrite stop = write;
    stop.value = before & ~kSpeedBits;
    stop.requester = who.name;
    stop.route = who.route;
    stop.locoStopBits = kSpeedBits;
    const bool written = stop.evaluateWhenSent ? bus.queueWrite(stop) : bus.writeAndEvaluate(stop);
    return written ? GateAnswer{} : writeRefused(diagram::KindSxBit, write.address);
}

GateAnswer writeTurntableByte(const diagram::Layout &layout, const AddressIndex &index, SwitchBus &bus,
                              const BusWrite &write)
{
    if (byteHoldsInterlockedObject(index, write.line, write.address))
        return writeGatedByte(layout, index, bus, write, operatorRequest());
    return bus.queueWrite(write) ? GateAnswer{} : writeRefused(diagram::KindSxBit, write.address);
}

} // namespace buslink
