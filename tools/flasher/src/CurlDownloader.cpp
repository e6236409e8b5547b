/*
 * Fetches one file over HTTP or HTTPS with libcurl, first into memory and then to disk in one
 * atomic write. The receive callback enforces the caller's size limit and the progress callback
 * watches the stop flag; either can abort the transfer. Nothing is written before the transfer has
 * succeeded, so a failed download leaves an older destination file as it was.
 */
#include "flasher/Downloader.h"

#include "common/AtomicFile.h"

#include <curl/curl.h>

#include <mutex>

namespace flasher
{

namespace
{

struct Body {
    std::string bytes;
    size_t limit = 0;
    bool tooLarge = false;
};

size_t collect(char *data, size_t size, size_t count, void *user)
{
    auto *body = static_cast<Body *>(user);
    const size_t n = size * count;
    // The limit is checked before the bytes are added: with a limit of 100 and 60 bytes held, a
    // chunk of 40 still fits and one of 41 ends the transfer.
    if (body->bytes.size() + n > body->limit) {
        body->tooLarge = true;
        return 0; // makes curl stop with a write error
    }
    body->bytes.append(data, n);
    return n;
}

// Called by curl about once a second at least, also while it waits for the server.
int stopRequested(void *stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return stop && static_cast<const std::atomic<bool> *>(stop)->load() ? 1 : 0;
}

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

std::string serverUrl(const std::string &baseAddress, const std::string &fileName)
{
    std::string base = baseAddress;
    // Trailing slashes and blanks go in any mixture, so exactly one slash joins the parts: "base/
    // /" and "a.hex" give "base/a.hex".
    while (!base.empty() && (base.back() == '/' || base.back() == ' '))
        base.pop_back();
    return base + "/" + fileName;
}

DownloadResult CurlDownloader::fetch(const std::string &url, const std::string &destination, size_t maxBytes)
{
    initialiseOnce();
    DownloadResult result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = "libcurl could not start";
        return result;
    }
    Body body;
    body.limit = maxBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    // Without this an HTTP error page, such as the one for a 404, would count as a success and be
    // stored as the file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // curl calls the progress callback, and with it the stop check, only while progress reporting
    // is switched on.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopRequested);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, m_stop);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);

    if (code != CURLE_OK) {
        const bool noConnection = code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY
            || code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT;
        result.status = noConnection ? DownloadResult::Status::NoConnection : DownloadResult::Status::Failed;
        result.error = url + ": "
            + (body.tooLarge ? std::string("the file is larger than allowed")
                             : std::string(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)));
        return result;
    }
    common::WriteResult w = common::writeFileAtomic(destination, body.bytes);
    if (!w.ok) {
        result.error = w.error;
        return result;
    }
    result.status = DownloadResult::Status::Ok;
    return result;
}

} // namespace flasher
