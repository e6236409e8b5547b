#include "buslink/GatedByteWrite.h"

namespace buslink {

GateAnswer writeGatedByte(const diagram::Layout &layout, const AddressIndex &index, SwitchBus &bus,
                          const BusWrite &write, const GateRequester &who)
{
    if (!isValidLine(write.line) || write.address < 0 || write.address > 127)
        return writeRefused(0, write.address);
    const int before = bus.valueToBe(write.line, write.address) & 0xFF;
    const GateAnswer answer =
        InterlockingGate(layout).mayWriteByte(index, write.line, write.address, before, write.value & 0xFF, who);
    if (!answer.allowed())
        return answer;
    const bool written = write.evaluateWhenSent ? bus.queueWrite(write) : bus.writeAndEvaluate(write);
    return written ? GateAnswer{} : writeRefused(0, write.address);
}

} // namespace buslink
