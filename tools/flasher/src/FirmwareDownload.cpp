/*
 * Fetches a device's firmware from the update server into the update folder and returns the local
 * path. It first gets the server's version list, lets the operator confirm the version found
 * there, and then loads the file the list names. If the list can't be had although the server was
 * reached, a default file name is used and no question is asked. The result is empty after a
 * failure, which the host has then been told about, or after the operator's no.
 */
#include "flasher/FirmwareDownload.h"

#include "flasher/VersionList.h"

#include "common/AtomicFile.h"

#include <filesystem>

namespace flasher
{

namespace
{

Message updateError(const std::string &text)
{
    return { "Update", text, Icon::Error };
}

const char *versionPrefix(Device device)
{
    switch (device) {
    case Device::Station:
        return "Internet-Version ORBA: ";
    case Device::Tobrin:
        return "Internet-Version TOBRIN:  ";
    case Device::Kirab:
        return "Internet-Version KIRAB: ";
    }
    return "";
}

} // namespace

std::optional<std::string> downloadFirmware(Device device, const std::string &serverAddress,
    const std::string &dataFolder, Downloader &downloader, FlasherHost &host)
{
    if (serverAddress.find_first_not_of(" \t") == std::string::npos) {
        host.showMessage(updateError("Es ist kein Update-Server eingestellt!   \n\n"
                                     "Die Adresse steht in \"flasher.pref\" unter [Server] Adresse.\n"));
        return std::nullopt;
    }
    const std::filesystem::path folder = std::filesystem::path(dataFolder) / std::string(kUpdateFolderName);
    // With the error code the call doesn't throw, and a folder that already exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        host.showMessage(updateError("Der Ordner " + folder.string() + " kann nicht angelegt werden!   \n"));
        return std::nullopt;
    }

    // The version list names the file; without one the default name is fetched.
    std::string name = defaultFirmwareName(device);
    const std::string listPath = (folder / std::string(kVersionListLocalName)).string();
    DownloadResult list
        = downloader.fetch(serverUrl(serverAddress, std::string(kVersionListName)), listPath, kMaxVersionListBytes);
    // Without a connection the second fetch would be pointless. Other failures, such as a server
    // without a list, go on with the default name.
    if (list.status == DownloadResult::Status::NoConnection) {
        host.showMessage(updateError("Keine Internet-Verbindung möglich!   \n"));
        return std::nullopt;
    }
    if (list.ok()) {
        common::ReadResult text = common::readFileBytes(listPath, kMaxVersionListBytes);
        if (text.ok) {
            // The device's value is the index into the list, so the order of the Device values
            // must match the order of the list's lines.
            const VersionEntry entry = parseVersionList(text.bytes)[size_t(device)];
            if (!entry.valid) {
                host.showMessage(updateError("Die Versionsliste des Servers ist fehlerhaft (Zeile "
                    + std::to_string(int(device) + 1) + ": " + entry.error + ")!   \n"));
                return std::nullopt;
            }
            if (!host.askYesNo({ "Internet Download",
                    versionPrefix(device) + entry.version + "\n\nSoll diese Version geladen werden?     \n",
                    Icon::Question }))
                return std::nullopt;
            // parseVersionList accepts plain base names only, so joining this name to the folder
            // can't lead out of it.
            name = entry.fileName;
        }
    }

    const std::string local = (folder / name).string();
    // The same name serves for the address on the server and for the local file.
    DownloadResult file = downloader.fetch(serverUrl(serverAddress, name), local, kMaxHexFileBytes);
    if (!file.ok()) {
        host.showMessage(updateError("Die Datei " + name + " konnte nicht geladen werden!   \n"));
        return std::nullopt;
    }
    host.showMessage({ "Update", "Datei erfolgreich geladen nach:     \n\n" + local + "\n", Icon::Information });
    return local;
}

} // namespace flasher
