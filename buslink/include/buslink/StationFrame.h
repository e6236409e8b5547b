#pragma once

#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <cstdint>

namespace buslink {

// The frame of the command station that a count of waiting answer bytes shows: a 418-byte
// frame is whole as soon as it waits, since no answer is longer; 322 bytes are a whole small
// frame only once the answer has had its time, since a 418-byte frame passes 322 bytes on its
// way in (a line delivers it piece by piece). 0: no whole frame.
int stationFrameLength(int waiting, bool answerTimeOver);

// After a request for the station's frame, watches the port's input for up to ms and returns
// the length of the whole frame that waits (stationFrameLength), or 0. Nothing is read.
int awaitStationFrame(platform::SerialPort &port, platform::Clock &clock, int64_t ms);

} // namespace buslink
