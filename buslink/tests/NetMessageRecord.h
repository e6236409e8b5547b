#pragma once

namespace buslink::test {

// A state message the desk was asked to send to the network clients.
struct NetMessage {
    int type, byte1, byte2, value1, value2;
    bool operator==(const NetMessage &) const = default;
};

} // namespace buslink::test
