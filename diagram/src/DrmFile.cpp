/*
 * Reads and writes two flag tables as text with one line per flag. A flag is known only by its
 * position in the file, so parseDrmFile and encodeDrmFile must walk table, bus line and address in
 * the same order. readDrmFile adds the file access and turns its failures into a status and
 * message.
 */
#include "FieldText.h"
#include "diagram/LayoutFiles.h"

namespace diagram {

void parseDrmFile(std::string_view bytes, Layout &layout)
{
    layout.drmFlags = {};
    layout.drmFlags2 = {};
    const std::vector<std::string> lines = detail::fileLines(bytes);
    size_t i = 0;
    // Table 1, then table 2; each bus line 0..8 with addresses 1..128. Only a line that is
    // exactly "1" sets a flag; a short file leaves the rest clear.
    for (int table = 0; table < 2; ++table) {
        for (int line = 0; line < BusLines; ++line) {
            // The index advances in the loop header, so a skipped line still uses up its place.
            // Table 2 therefore starts at index 9 * 128 = 1152.
            for (int address = 1; address < DrmAddresses; ++address, ++i) {
                if (i >= lines.size() || lines[i] != "1")
                    continue;
                if (table == 0)
                    layout.drmFlags[line][address][0] = 1;
                else
                    layout.drmFlags2[line][address] = 1;
            }
        }
    }
}

ReadResult readDrmFile(const std::string &path, Layout &layout, common::LogSink &)
{
    // Cleared before the file is opened, so a missing or unreadable file leaves no flags from an
    // earlier layout.
    layout.drmFlags = {};
    layout.drmFlags2 = {};
    ReadResult result;
    common::ReadResult file = common::readFileBytes(path, 1u << 20);
    if (!file.ok) {
        result.status = file.missing ? ReadStatus::Missing : ReadStatus::Unreadable;
        result.message = file.missing ? detail::displayName(path) + " does not exist." : file.error;
        return result;
    }
    parseDrmFile(file.bytes, layout);
    return result;
}

std::string encodeDrmFile(const Layout &layout)
{
    std::string out;
    // Three bytes per flag: the digit, CR and LF.
    out.reserve(2 * BusLines * (DrmAddresses - 1) * 3);
    for (int line = 0; line < BusLines; ++line)
        for (int address = 1; address < DrmAddresses; ++address)
            out += layout.drmFlags[line][address][0] ? "1\r\n" : "0\r\n";
    for (int line = 0; line < BusLines; ++line)
        for (int address = 1; address < DrmAddresses; ++address)
            out += layout.drmFlags2[line][address] ? "1\r\n" : "0\r\n";
    return out;
}

} // namespace diagram
