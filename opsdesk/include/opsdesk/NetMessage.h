#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The desk's network messages: every message is 64 bytes with its code in byte 0, 16-bit
// values little-endian signed, texts in code page 1252 on the wire (UTF-8 here). Files go
// out in one block outside the 64-byte framing.
namespace opsdesk::net {

constexpr int kMessageSize = 64;
using NetMessage = std::array<uint8_t, kMessageSize>;

// Bus values in one bus-image message (addresses 0-55 or 56-111 of a line).
constexpr int kImageValues = 56;
// Block text: bytes 7-63.
constexpr int kMaxBlockText = 57;
// Log-in name: bytes 3-63 (the length in byte 2).
constexpr int kMaxLoginName = 61;
// The diagram's file name in the log-in reply: bytes 3-62 and the closing zero.
constexpr int kMaxDiagramName = 60;

// Message codes.
constexpr int kTimetable = 'A';
constexpr int kBlock = 'B';
constexpr int kRoute = 'F';
constexpr int kLayoutNote = 'G';
constexpr int kIgnored = 'H';
constexpr int kAutoSignals = 'S';
constexpr int kButton = 'T';
constexpr int kRefused = 'X';
constexpr int kRequest = 'Y';
constexpr int kPower = 'Z';
constexpr int kToolbarStates = 19;
constexpr int kFirstBusWrite = 20;   // 20 + line, line 0..8
constexpr int kHeartbeat = 100;

int16_t int16At(const NetMessage &m, int offset);
void putInt16(NetMessage &m, int offset, int value);

// State layout: code, A, B, int16 C, int16 D, the rest zero.
NetMessage stateMessage(int code, int a, int b, int c, int d);
// Block layout ("B"): block, state (the sign-extended low byte), the text cut to 57 bytes.
NetMessage blockMessage(int block, int state, const std::string &text);
// Bus-image layout: code, 56 values, bytes 57-63 zero.
NetMessage busImageMessage(int code, const std::array<uint8_t, kImageValues> &values);

// A "B" message's fields; nothing when its text length lies outside 0..57.
struct BlockFields {
    int block = 0;
    int state = 0;
    std::string text;
};
std::optional<BlockFields> readBlockMessage(const NetMessage &m);

// A log-in request's name: byte 2 the length, the name from byte 3 up to that length or
// the first zero byte; nothing when the length is over 61.
std::optional<std::string> readLoginName(const NetMessage &m);
// The accepted log-in's reply, built over the request: byte 1 "1", byte 2 the length of the
// diagram's file name (cut to 60 bytes), the name and a zero byte from byte 3; later bytes
// keep the request's.
NetMessage loginReply(const NetMessage &request, const std::string &diagramFileName);

// A file block: "XFERFILE", the byte count as 32 bits little-endian, the bytes.
std::vector<uint8_t> fileBlock(const std::vector<uint8_t> &content);

// Bytes 1-3 and 4-6 taken as characters (the invalid-message log and the layout note);
// control bytes show as ".".
std::string objectText(const NetMessage &m);
std::string valueText(const NetMessage &m);

} // namespace opsdesk::net
