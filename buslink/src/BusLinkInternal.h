#pragma once

#include "buslink/BusLink.h"

#include <deque>
#include <vector>

namespace buslink {

// What the link keeps per COM port besides its SerialPortState.
struct BusLink::PortRuntime {
    std::unique_ptr<platform::SerialPort> port;
    // Bytes taken from the port and not yet parsed (message kinds 2 and 3).
    std::deque<uint8_t> inbox;
    size_t inboxSizeSeen = 0;
    int64_t inboxSince = 0;
    // The device went away (read or write error) or a reopen after it failed: retried.
    bool retry = false;
    int64_t retryDue = 0;
    // SX two-byte interfaces: bit j set when a write to byte j of the asked page went out after
    // the request, so the answer holds the byte from before that write.
    uint8_t staleReadings = 0;
};

// The request of a poll page of kinds 1 and 4: pairs (a, a) for a page of eight, 7F 7F for 127.
const std::vector<uint8_t> &sxPollRequest(int page);

// A partial message that gets no further byte for this long is dropped, so a lost byte
// cannot shift every later message.
constexpr int64_t kPartialMessageGapMs = 100;
// Messages of kinds 2 and 3 taken from one port in one pass at most.
constexpr int kMessagesPerPass = 512;
// How often a port whose device vanished is tried again.
constexpr int64_t kReopenRetryMs = 1000;
// How much longer than its wire time the worker waits for the rest of an answer.
constexpr int64_t kAnswerSlackMs = 2;
// Bytes kept at most in a port's inbox; older bytes are dropped first.
constexpr size_t kInboxLimit = 4096;
// How often a write the bus does not show is sent again before the loss is logged.
constexpr int kResendTries = 5;

} // namespace buslink
