/*
 * Finds the station's USB-serial adapters in a sysfs tree and writes 2 ms into the latency timer
 * of each. The driver check comes first: if it fails, setFtdiLatencyTimer returns at once with
 * NoDriver, the result's default. Otherwise it gathers the ttyUSB entries, keeps those whose USB
 * device carries the wanted identifiers, tries to write each one and derives the outcome from the
 * two name lists.
 */
#include "linkconfig/LatencyTimer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sys/utsname.h>

namespace fs = std::filesystem;

namespace linkconfig
{

namespace
{

constexpr const char *kVendor = "0403";
constexpr const char *kProduct = "6001";
// How far above the tty's folder its USB device folder may lie.
constexpr int kParentLevels = 4;

// A file that cannot be read gives an empty word, which matches neither identifier; reading with
// >> also drops the newline after the value.
std::string firstWord(const fs::path &file)
{
    std::ifstream in(file);
    std::string word;
    in >> word;
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return word;
}

bool isStationAdapter(const fs::path &ttyFolder)
{
    std::error_code ec;
    // The entries under devices are links, so the path is resolved first; otherwise the climb
    // would run up the bus folder instead of the USB device tree.
    fs::path dir = fs::canonical(ttyFolder, ec);
    if (ec)
        return false;
    // For .../1-1/1-1:1.0/ttyUSB0 the first round looks in 1-1:1.0 and the second in 1-1, which
    // holds idVendor. The nearest such folder decides, so a hub further up is not considered.
    for (int level = 0; level < kParentLevels && dir.has_parent_path(); ++level) {
        dir = dir.parent_path();
        if (fs::exists(dir / "idVendor", ec))
            return firstWord(dir / "idVendor") == kVendor && firstWord(dir / "idProduct") == kProduct;
    }
    return false;
}

// The FTDI driver is there when it serves devices now, when its module is loaded, or when
// the running kernel has the module to load once an adapter is plugged in.
bool ftdiDriverInstalled(const fs::path &root)
{
    std::error_code ec;
    if (fs::is_directory(root / "sys/bus/usb-serial/drivers/ftdi_sio", ec)
        || fs::is_directory(root / "sys/module/ftdi_sio", ec))
        return true;
    utsname u {};
    if (uname(&u) != 0)
        return false;
    const fs::path serial = root / "lib/modules" / u.release / "kernel/drivers/usb/serial";
    for (const char *name : { "ftdi_sio.ko", "ftdi_sio.ko.xz", "ftdi_sio.ko.zst", "ftdi_sio.ko.gz" })
        if (fs::exists(serial / name, ec))
            return true;
    return false;
}

bool writeLatency(const fs::path &ttyFolder)
{
    std::ofstream out(ttyFolder / "latency_timer");
    if (!out)
        return false;
    out << kStationLatencyMs << "\n";
    // The text is buffered until here, so a refused write shows in the stream's state only after
    // the flush.
    out.flush();
    return bool(out);
}

} // namespace

LatencyResult setFtdiLatencyTimer(const std::string &sysRoot)
{
    LatencyResult result;
    const fs::path root = sysRoot.empty() ? fs::path("/") : fs::path(sysRoot);
    const fs::path bus = root / "sys/bus/usb-serial";
    std::error_code ec;
    if (!ftdiDriverInstalled(root))
        return result;

    std::vector<fs::path> ttys;
    for (const auto &entry : fs::directory_iterator(bus / "devices", ec))
        if (entry.path().filename().string().rfind("ttyUSB", 0) == 0)
            ttys.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the reported names in a stable order.
    std::sort(ttys.begin(), ttys.end());
    for (const fs::path &tty : ttys) {
        if (!isStationAdapter(tty))
            continue;
        result.adapters.push_back(tty.filename().string());
        if (!writeLatency(tty))
            result.failed.push_back(tty.filename().string());
    }
    // One failed adapter is enough for NoPermission, even if others were written.
    if (result.adapters.empty())
        result.outcome = LatencyOutcome::NoAdapter;
    else if (!result.failed.empty())
        result.outcome = LatencyOutcome::NoPermission;
    else
        result.outcome = LatencyOutcome::Set;
    return result;
}

} // namespace linkconfig
