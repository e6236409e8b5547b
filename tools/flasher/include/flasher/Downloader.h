#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace flasher
{

struct DownloadResult {
    enum class Status { Ok, NoConnection, Failed };
    Status status = Status::Failed;
    std::string error; // a sentence for the log
    bool ok() const { return status == Status::Ok; }
};

// Fetches one file from the update server into a local file. Nothing fetched is run.
class Downloader
{
public:
    virtual ~Downloader() = default;
    // Writes the body of url into destination (replaced whole, never half) when the server
    // answers with success and the body is at most maxBytes long.
    virtual DownloadResult fetch(const std::string &url, const std::string &destination, size_t maxBytes) = 0;
};

// HTTP and HTTPS through libcurl, with time limits and at most three redirects. A fetch gives
// up within about a second once stop (when given) is set: a program that ends does not wait
// out the time limits of a silent server.
class CurlDownloader final : public Downloader
{
public:
    explicit CurlDownloader(const std::atomic<bool> *stop = nullptr)
        : m_stop(stop)
    {
    }
    DownloadResult fetch(const std::string &url, const std::string &destination, size_t maxBytes) override;

private:
    const std::atomic<bool> *m_stop;
};

// The server's base address joined with a file name: "http://host/dir" + "x.hex".
std::string serverUrl(const std::string &baseAddress, const std::string &fileName);

} // namespace flasher
