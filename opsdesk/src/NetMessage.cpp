/*
 * Builds and reads the byte messages exchanged with network clients. Messages have a fixed size
 * and begin with a code byte; numbers of two bytes are stored low byte first, and text travels as
 * code page 1252 while the program uses UTF-8. Builders start from zeroed bytes, except the login
 * reply, which starts from the request. Readers check the length field before they touch the text
 * and return nothing when it is out of range.
 */
#include "opsdesk/NetMessage.h"

#include "common/Cp1252.h"

#include <algorithm>
#include <cstring>

namespace opsdesk::net {

namespace {

// Three raw bytes for a log line; control characters below 0x20 become dots so that they cannot
// break the line.
std::string charactersAt(const NetMessage &m, int first)
{
    std::string bytes;
    for (int i = first; i < first + 3; ++i)
        bytes += m[size_t(i)] < 0x20 ? '.' : char(m[size_t(i)]);
    return common::cp1252ToUtf8(bytes);
}

} // namespace

// Bytes 0x2C 0x01 give 300, and 0xFF 0xFF give -1 because the result is signed.
int16_t int16At(const NetMessage &m, int offset)
{
    return int16_t(uint16_t(m[size_t(offset)]) | uint16_t(m[size_t(offset) + 1] << 8));
}

// Only the low 16 bits are kept: 70000 is stored as 4464.
void putInt16(NetMessage &m, int offset, int value)
{
    const auto v = uint16_t(int16_t(value));
    m[size_t(offset)] = uint8_t(v & 0xFF);
    m[size_t(offset) + 1] = uint8_t(v >> 8);
}

NetMessage stateMessage(int code, int a, int b, int c, int d)
{
    NetMessage m{};
    m[0] = uint8_t(code);
    m[1] = uint8_t(a);
    m[2] = uint8_t(b);
    putInt16(m, 3, c);
    putInt16(m, 5, d);
    return m;
}

NetMessage blockMessage(int block, int state, const std::string &text)
{
    NetMessage m{};
    m[0] = kBlock;
    putInt16(m, 1, block);
    // The state is taken as a signed byte and then widened, so 255 is sent as -1.
    putInt16(m, 3, int8_t(uint8_t(state)));
    // Converted before cutting, so the limit counts bytes as sent and no UTF-8 sequence is split.
    std::string bytes = common::utf8ToCp1252(text);
    if (bytes.size() > size_t(kMaxBlockText))
        bytes.resize(size_t(kMaxBlockText));
    putInt16(m, 5, int(bytes.size()));
    std::memcpy(m.data() + 7, bytes.data(), bytes.size());
    return m;
}

NetMessage busImageMessage(int code, const std::array<uint8_t, kImageValues> &values)
{
    NetMessage m{};
    m[0] = uint8_t(code);
    std::copy(values.begin(), values.end(), m.begin() + 1);
    return m;
}

std::optional<BlockFields> readBlockMessage(const NetMessage &m)
{
    const int length = int16At(m, 5);
    if (length < 0 || length > kMaxBlockText)
        return std::nullopt;
    BlockFields f;
    f.block = int16At(m, 1);
    f.state = int16At(m, 3);
    const auto *text = reinterpret_cast<const char *>(m.data() + 7);
    // Text ends at the stated length or at the first zero byte, whichever comes first.
    f.text = common::cp1252ToUtf8(std::string(text, strnlen(text, size_t(length))));
    return f;
}

std::optional<std::string> readLoginName(const NetMessage &m)
{
    // An unsigned byte, so unlike the block text's length it cannot be negative.
    const int length = m[2];
    if (length > kMaxLoginName)
        return std::nullopt;
    const auto *name = reinterpret_cast<const char *>(m.data() + 3);
    return common::cp1252ToUtf8(std::string(name, strnlen(name, size_t(length))));
}

NetMessage loginReply(const NetMessage &request, const std::string &diagramFileName)
{
    NetMessage m = request;
    std::string bytes = common::utf8ToCp1252(diagramFileName);
    if (bytes.size() > size_t(kMaxDiagramName))
        bytes.resize(size_t(kMaxDiagramName));
    m[1] = '1';
    m[2] = uint8_t(bytes.size());
    std::memcpy(m.data() + 3, bytes.data(), bytes.size());
    // The request's own name may be longer than the file name; the zero ends the text before its
    // leftover bytes.
    m[3 + bytes.size()] = 0;
    return m;
}

// Not a fixed-size message: eight marker bytes, four length bytes with the lowest first, then the
// content. A file of 300 bytes has the length bytes 2C 01 00 00 and makes a block of 312.
std::vector<uint8_t> fileBlock(const std::vector<uint8_t> &content)
{
    std::vector<uint8_t> block{'X', 'F', 'E', 'R', 'F', 'I', 'L', 'E'};
    const auto n = uint32_t(content.size());
    for (int i = 0; i < 4; ++i)
        block.push_back(uint8_t(n >> (8 * i)));
    block.insert(block.end(), content.begin(), content.end());
    return block;
}

std::string objectText(const NetMessage &m)
{
    return charactersAt(m, 1);
}

std::string valueText(const NetMessage &m)
{
    return charactersAt(m, 4);
}

} // namespace opsdesk::net
