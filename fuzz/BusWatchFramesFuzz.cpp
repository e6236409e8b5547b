// What the bus monitor reads from the command station: frames, identity and command
// answers, in chunks (a length byte, then the bytes) between the link's cycles.
#include "FuzzSupport.h"

#include "LinkRig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const bool large = kvfuzz::takeSelector(data, size, 2) == 0;
    buswatch::test::LinkRig rig(large ? buswatch::kLargeFrame : buswatch::kSmallFrame, false);
    rig.peers["/fake/station"] = std::make_shared<buslink::test::FakePeer>();
    buslink::test::FakePeer &peer = *rig.peers["/fake/station"];
    size_t at = 0;
    int cycles = 0;
    while (at < size && cycles < 2000) {
        const size_t n = std::min<size_t>(data[at], size - at - 1);
        peer.say(std::vector<uint8_t>(data + at + 1, data + at + 1 + n));
        at += 1 + n;
        for (int i = 0; i < 2; ++i, ++cycles) {
            rig.link->runCycle();
            rig.clock.advance(20);
        }
    }
    return 0;
}
