// What the desk's bus link reads from its serial lines: command-station frames and the
// bytes of every kind of PC interface. The first byte picks the interface row; the rest
// arrives in chunks (a length byte, then the bytes) while the link polls its ports.
#include "FuzzSupport.h"

#include "FakePort.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int row = kvfuzz::takeSelector(data, size, 7);
    buslink::test::LinkRig rig;
    rig.mapLine(0, 1, row);
    rig.mapLine(1, 1, row, 1);
    rig.link.OpenAllSerialPorts();
    buslink::test::FakePeer &peer = rig.peer(1);
    size_t at = 0;
    while (at < size) {
        const size_t n = std::min<size_t>(data[at], size - at - 1);
        peer.say(std::vector<uint8_t>(data + at + 1, data + at + 1 + n));
        at += 1 + n;
        for (int i = 0; i < 3; ++i) {
            rig.link.PollSerialPorts();
            rig.clock.advance(40);
        }
    }
    return 0;
}
