/*
 * Turns an Intel HEX file into a flat memory image for one device and answers questions about that
 * image's pages. The text is cut into lines, each line is decoded and checked as a record, and
 * data records are copied into a buffer filled beforehand. The station's data lands at its own
 * address in a buffer of 0xFF, while the other devices' data lands one page higher in a buffer of
 * 0x00. The first bad record ends the reading with a message that names its line, and the image is
 * marked as loaded only after the whole file has passed.
 */
#include "flasher/DeviceImage.h"

#include "common/AtomicFile.h"

#include <algorithm>
#include <filesystem>

namespace flasher
{

namespace
{

constexpr int kDataRecord = 0x00;
constexpr int kEndRecord = 0x01;
constexpr int kSegmentAddressRecord = 0x02;
constexpr int kSegmentStartRecord = 0x03;
constexpr int kLinearAddressRecord = 0x04;
constexpr int kLinearStartRecord = 0x05;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

struct Record {
    int count = 0;
    int address = 0;
    int type = 0;
    std::vector<uint8_t> data;
};

enum class LineFault { None, NoColon, Malformed, Checksum };

LineFault parseRecord(std::string_view line, Record &r)
{
    if (line.empty() || line.front() != ':')
        return LineFault::NoColon;
    std::string_view hex = line.substr(1);
    // Ten digits are the shortest record: one byte of count, two of address, one of type and one
    // of checksum, with no data.
    if (hex.size() < 10 || hex.size() % 2 != 0)
        return LineFault::Malformed;
    std::vector<uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return LineFault::Malformed;
        bytes.push_back(uint8_t(hi * 16 + lo));
    }
    r.count = bytes[0];
    if (bytes.size() != size_t(r.count) + 5)
        return LineFault::Malformed;
    // The checksum byte is part of the sum, so a good record adds up to 0 in the low byte:
    // ":00000001FF" gives 0x01 + 0xFF = 0x100.
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    if ((sum & 0xFF) != 0)
        return LineFault::Checksum;
    r.address = (bytes[1] << 8) | bytes[2];
    r.type = bytes[3];
    // Leaves out the four header bytes and the checksum at the end, so data holds exactly count
    // bytes.
    r.data.assign(bytes.begin() + 4, bytes.end() - 1);
    return LineFault::None;
}

std::string_view trimmed(std::string_view s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

HexReadResult failure(std::string text)
{
    HexReadResult r;
    r.error = Message { "FEHLER", std::move(text), Icon::Error };
    return r;
}

std::string lineNote(int line)
{
    return "Zeile " + std::to_string(line) + "\n";
}

} // namespace

const char *deviceName(Device device)
{
    switch (device) {
    case Device::Station:
        return "ORBA";
    case Device::Tobrin:
        return "TOBRIN";
    case Device::Kirab:
        return "KIRAB-Box";
    }
    return "";
}

HexReadResult parseIntelHex(std::string_view text, Device device)
{
    const bool station = device == Device::Station;
    HexReadResult result;
    DeviceImage &image = result.image;
    image.bytes.assign(size_t(station ? kStationImageBytes : kRelayImageBytes), station ? 0xFF : 0x00);
    // The station file's format message has one blank less than the others.
    const std::string formatError = std::string("Format-Fehler 1 in Update-Datei") + (station ? "    \n" : "     \n");

    bool ended = false;
    bool anyData = false;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size() && !ended) {
        size_t eol = text.find_first_of("\r\n", pos);
        std::string_view raw = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        // A CR followed by LF is stepped over as one line end; otherwise the line numbers in the
        // messages would count double. Blank lines are skipped but still counted.
        if (eol == std::string_view::npos)
            pos = text.size();
        else
            pos = (text[eol] == '\r' && eol + 1 < text.size() && text[eol + 1] == '\n') ? eol + 2 : eol + 1;
        ++lineNumber;
        std::string_view line = trimmed(raw);
        if (line.empty())
            continue;

        Record rec;
        switch (parseRecord(line, rec)) {
        case LineFault::NoColon:
            return failure(formatError + lineNote(lineNumber));
        case LineFault::Malformed:
            return failure("Format-Fehler 2 in Update-Datei    \n" + lineNote(lineNumber));
        case LineFault::Checksum:
            return failure("Prüfsummen-Fehler in Update-Datei    \n" + lineNote(lineNumber));
        case LineFault::None:
            break;
        }

        switch (rec.type) {
        case kEndRecord:
            // The continue belongs to the while loop, whose condition then ends it, so text after
            // the end record is never looked at.
            ended = true;
            continue;
        case kSegmentStartRecord:
        case kLinearStartRecord:
            continue;
        case kSegmentAddressRecord:
        case kLinearAddressRecord: {
            // Only an offset of 0 keeps the data inside the device's 64 KB.
            bool zero = std::all_of(rec.data.begin(), rec.data.end(), [](uint8_t b) { return b == 0; });
            if (rec.data.size() != 2 || !zero)
                return failure("Maximalen Adressbereich für " + std::string(deviceName(device))
                    + " überschritten!  \n(erweiterte Adresse)\n" + lineNote(lineNumber));
            continue;
        }
        case kDataRecord:
            break;
        default:
            return failure("Format-Fehler 2 in Update-Datei    \n" + lineNote(lineNumber));
        }

        if (station) {
            // The start and the end of the record are checked separately; a record may end exactly
            // at kStationEnd, since that sum is one past its last byte.
            if (rec.address >= kStationRecordLimit || rec.address + rec.count > kStationEnd)
                return failure("Maximalen Adressbereich für ORBA überschritten!  \n6FFE\n" + lineNote(lineNumber));
            std::copy(rec.data.begin(), rec.data.end(), image.bytes.begin() + rec.address);
            // highestAddress is one past the last byte used: 16 bytes at 0x0100 make it 0x0110.
            // Records may come in any order, hence the maximum.
            image.highestAddress = std::max(image.highestAddress, rec.address + rec.count);
        } else {
            // The shift by one page leaves page 0 of the relay image at its 0x00 filling.
            const int offset = rec.address + kPageSize;
            if (offset > kRelayLastPageOffset) {
                // Records that start too high are counted and dropped without an error. They don't
                // count as data either, so a file made up of such records fails below with "Keine
                // Daten".
                ++image.skippedRecords;
                continue;
            }
            // Cuts a record that would run past the end of the image down to the bytes that still
            // fit.
            const int room = std::min(rec.count, kRelayImageBytes - offset);
            std::copy(rec.data.begin(), rec.data.begin() + room, image.bytes.begin() + offset);
        }
        anyData = anyData || rec.count > 0;
    }
    // A file cut off in the middle has no end record and is refused here, even if each of its
    // lines was good.
    if (!ended)
        return failure("Ende-Satz fehlt in Update-Datei    \n" + lineNote(lineNumber));
    if (!anyData)
        return failure("Keine Daten in Update-Datei    \n" + lineNote(lineNumber));
    image.loaded = true;
    result.ok = true;
    return result;
}

HexReadResult readHexFile(const std::string &path, Device device)
{
    common::ReadResult file = common::readFileBytes(path, kMaxHexFileBytes);
    if (!file.ok) {
        std::error_code ec;
        // file_size returns the largest possible value when it fails, which would pass for too
        // large; the check of ec after the call rules that out.
        if (!file.missing && std::filesystem::file_size(path, ec) > kMaxHexFileBytes && !ec)
            return failure("Die Update-Datei: \n\n" + path + "    \n\nist zu groß!       \n");
        HexReadResult r;
        // For the station no message is filled in here when its file can't be read; the other
        // devices get one.
        if (device != Device::Station)
            r.error = Message { "FEHLER",
                std::string("Die ") + deviceName(device) + " Update-Datei: \n\n" + path
                    + "    \n\nkonnte nicht gefunden werden!       \n",
                Icon::Error };
        return r;
    }
    return parseIntelHex(file.bytes, device);
}

int progressMaximum(Device device, const DeviceImage &image)
{
    // An image of exactly two pages gives 3, as does one of two and a half, so programStation's
    // page count can end one short of this maximum.
    return device == Device::Station ? image.highestAddress / kPageSize + 1 : kRelayPages;
}

bool isEmptyPage(const DeviceImage &image, int address)
{
    // An address outside the image counts as empty, so the iterators below never leave the buffer.
    // The negative case has to be tested before the cast to size_t.
    if (address < 0 || size_t(address) + kPageSize > image.bytes.size())
        return true;
    return std::all_of(
        image.bytes.begin() + address, image.bytes.begin() + address + kPageSize, [](uint8_t b) { return b == 0xFF; });
}

} // namespace flasher
