/*
 * Runs the firmware download against a small local web server and checks the file, the questions
 * and the messages that come out of it. A test puts files into the server folder, starts the
 * server on it and calls the rig's run, which stores into a separate data folder. The recording
 * host stands in for the user and gives the answers. Two tests look at the version list parser
 * alone, and the last one uses a bare socket to see that a silent server can't hold up a stopped
 * fetch.
 */
#include "FlasherTestSupport.h"
#include "HttpFixture.h"

#include "flasher/FirmwareDownload.h"
#include "flasher/VersionList.h"

#include "common/AtomicFile.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace flasher;
using namespace flasher::test;

namespace
{

void put(const std::string &path, const std::string &text)
{
    // Binary mode keeps the "\r\n" line ends as given. The temporary stream is closed at the end
    // of the statement, so the file is complete before a server reads it.
    std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

// A server folder and a data folder; the server has a station image under the given name.
struct DownloadRig {
    TempFolder server;
    TempFolder dataFolder { "data" };
    RecordingHost host;
    CurlDownloader downloader;
    std::string firmware = hexFile({ { 0, 16 } });

    std::optional<std::string> run(const std::string &base, Device device = Device::Station)
    {
        return downloadFirmware(device, base, dataFolder.path(), downloader, host);
    }
};

} // namespace

TEST(VersionListTest, LinesGiveVersionAndFileName)
{
    // The third line fails by its name and not by its "xx": the minor part has to be readable but
    // need not be digits.
    auto list = parseVersionList("0503  orbaze.hex\r\n1207  tob rin.hex\n03xx  ../x.hex\n");
    EXPECT_TRUE(list[0].valid);
    EXPECT_EQ(list[0].version, "5.03");
    EXPECT_EQ(list[0].fileName, "orbaze.hex");
    EXPECT_EQ(list[1].version, "12.07");
    EXPECT_EQ(list[1].fileName, "tob rin.hex");
    EXPECT_FALSE(list[2].valid);
    // A list of one line leaves the remaining slots invalid.
    auto shortList = parseVersionList("0503  a.hex");
    EXPECT_FALSE(shortList[1].valid);
}

TEST(VersionListTest, OnlyPlainBaseNamesAreFileNames)
{
    // "x..hex" leads nowhere but is refused as well, since two dots in a row are not accepted at
    // any place in a name.
    for (const char *bad : { "", "..", ".", "../x.hex", "a/b.hex", "a\\b.hex", "/etc/passwd", "x..hex", "a\tb" })
        EXPECT_FALSE(isPlainFileName(bad)) << bad;
    for (const char *good : { "orbaze.hex", "tobrin_2.hex", "KIRAB.HEX" })
        EXPECT_TRUE(isPlainFileName(good)) << good;
}

TEST(Download, VersionListNamesTheFileThatLandsInUpdate)
{
    DownloadRig rig;
    put(rig.server.file("DownLoad_Version.dat"), "0503  orbaze.hex\r\n0102  tobrin.hex\r\n0001  kirab.hex\r\n");
    put(rig.server.file("orbaze.hex"), rig.firmware);
    HttpFixture http(rig.server.path());
    auto path = rig.run(http.baseAddress());
    ASSERT_TRUE(path.has_value()) << rig.host.lastText();
    EXPECT_EQ(*path, rig.dataFolder.file("Update/orbaze.hex"));
    EXPECT_EQ(common::readFileBytes(*path).bytes, rig.firmware);
    // One question is expected, and its text is compared to the last blank, as the padding is part
    // of the message.
    ASSERT_EQ(rig.host.questions.size(), 1u);
    EXPECT_EQ(rig.host.questions[0].text, "Internet-Version ORBA: 5.03\n\nSoll diese Version geladen werden?     \n");
    EXPECT_EQ(rig.host.lastText(), "Datei erfolgreich geladen nach:     \n\n" + *path + "\n");
    EXPECT_TRUE(exists(rig.dataFolder.file("Update/Ver.dat")));
    EXPECT_TRUE(readHexFile(*path, Device::Station).ok) << "the file is checked by reading it";
}

TEST(Download, FileNameLeavingTheFolderIsRefused)
{
    DownloadRig rig;
    put(rig.server.file("DownLoad_Version.dat"), "0503  ../x.hex\r\n");
    HttpFixture http(rig.server.path());
    EXPECT_FALSE(rig.run(http.baseAddress()).has_value());
    // The list is judged before the user is asked, so a bad name leads to a message and to no
    // question.
    EXPECT_TRUE(rig.host.questions.empty());
    EXPECT_NE(rig.host.lastText().find("Versionsliste"), std::string::npos) << rig.host.lastText();
    // This is where "Update/../x.hex" would have ended up.
    EXPECT_FALSE(exists(rig.dataFolder.file("x.hex")));
}

TEST(Download, NoKeepsEverything)
{
    DownloadRig rig;
    put(rig.server.file("DownLoad_Version.dat"), "0503  orbaze.hex\r\n0102  tobrin.hex\r\n");
    // The file is there to be fetched, so its absence afterwards is due to the answer "no".
    put(rig.server.file("tobrin.hex"), rig.firmware);
    HttpFixture http(rig.server.path());
    rig.host.yes = false;
    EXPECT_FALSE(rig.run(http.baseAddress(), Device::Tobrin).has_value());
    EXPECT_EQ(
        rig.host.questions.at(0).text, "Internet-Version TOBRIN:  1.02\n\nSoll diese Version geladen werden?     \n");
    EXPECT_FALSE(exists(rig.dataFolder.file("Update/tobrin.hex")));
}

TEST(Download, WithoutAListTheDefaultNameIsFetched)
{
    DownloadRig rig;
    put(rig.server.file("kirab.hex"), rig.firmware);
    HttpFixture http(rig.server.path());
    // The added slash checks that a base address may end in one. Without a list there is no
    // version to show, which is why no question is asked.
    auto path = rig.run(http.baseAddress() + "/", Device::Kirab);
    ASSERT_TRUE(path.has_value()) << rig.host.lastText();
    EXPECT_EQ(*path, rig.dataFolder.file("Update/kirab.hex"));
    EXPECT_TRUE(rig.host.questions.empty());
}

TEST(Download, MissingFileOnTheServer)
{
    DownloadRig rig;
    // Neither list nor firmware is on the server, so the default name appears in the message.
    HttpFixture http(rig.server.path());
    EXPECT_FALSE(rig.run(http.baseAddress()).has_value());
    EXPECT_EQ(rig.host.lastText(), "Die Datei orbaze.hex konnte nicht geladen werden!   \n");
    EXPECT_FALSE(exists(rig.dataFolder.file("Update/orbaze.hex")));
}

TEST(Download, NoServerSetAndNoConnection)
{
    DownloadRig rig;
    // An address of blanks counts as no server set.
    EXPECT_FALSE(rig.run("  ").has_value());
    EXPECT_EQ(rig.host.lastText().rfind("Es ist kein Update-Server eingestellt!", 0), 0u);

    // The fixture is started just to get a port number and is gone at the end of the block, so the
    // address is well formed but the connection is refused.
    int closedPort = 0;
    {
        HttpFixture http(rig.server.path());
        closedPort = http.port();
    }
    EXPECT_FALSE(rig.run("http://127.0.0.1:" + std::to_string(closedPort)).has_value());
    EXPECT_EQ(rig.host.lastText(), "Keine Internet-Verbindung möglich!   \n");
}

// A server that takes the connection and never answers (it is never accepted): a fetch that is
// told to stop once its request is on the way ends within a few seconds, without a file, instead
// of waiting out its time limit of two minutes.
TEST(Download, AStoppedFetchDoesNotWaitForASilentServer)
{
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address {};
    // The port stays 0 from the initialisation, which lets the system choose a free one;
    // getsockname then tells which.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // From here on the system completes connections by itself, so the client can connect and send
    // its request although accept is not called.
    ASSERT_EQ(::listen(server, 1), 0);
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/Ver.dat";

    std::atomic<bool> stop { false };
    std::thread stopper([&] {
        pollfd waiting { server, POLLIN, 0 }; // the connection is waiting to be accepted
        ::poll(&waiting, 1, 30000);
        stop = true;
    });
    TempFolder data;
    CurlDownloader downloader(&stop);
    const auto started = std::chrono::steady_clock::now();
    const DownloadResult result = downloader.fetch(url, data.file("Ver.dat"), 1000);
    // Measured before the join, so the thread's own waiting time is not counted.
    const auto took = std::chrono::steady_clock::now() - started;
    // The thread polls the server socket and must be finished before that is closed.
    stopper.join();
    ::close(server);
    EXPECT_FALSE(result.ok());
    EXPECT_LT(took, std::chrono::seconds(20)) << "the fetch waited for the server";
    EXPECT_FALSE(exists(data.file("Ver.dat")));
}
