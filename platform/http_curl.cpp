// The HTTP client on libcurl.
#include <curl/curl.h>

#include <chrono>
#include <stdexcept>

#include "core/httpaddress.h"
#include "core/showntext.h"
#include "platform/http_curl.h"

namespace {

// Headers of an honest reply are a few hundred bytes; libcurl itself refuses
// a single line of 100 KB.
constexpr size_t kMaxHeaderBytes = 256 * 1024;

// libcurl's own refusal of overlong headers: "Out of memory" before 8.6.
bool HeadersTooLarge(CURLcode result) {
#if LIBCURL_VERSION_NUM >= 0x080600
    if (result == CURLE_TOO_LARGE)
        return true;
#endif
    return result == CURLE_OUT_OF_MEMORY;
}

// What of the server's status line an error message shows.
constexpr size_t kMaxStatusChars = 100;

struct TReply {
    std::string Body;
    std::string StatusLine;
    size_t MaxBodyBytes = 0;
    bool TooLong = false;
    size_t HeaderBytes = 0;
    bool HeadersTooLong = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* userdata) {
    auto* reply = static_cast<TReply*>(userdata);
    const size_t bytes = size * count;
    // Tested before appending, so the body never grows past the limit. With a limit of 10 and 8
    // bytes held, a piece of 2 still fits, while a piece of 3 stops the transfer.
    if (reply->Body.size() + bytes > reply->MaxBodyBytes) {
        reply->TooLong = true;
        return 0; // makes the transfer fail
    }
    reply->Body.append(data, bytes);
    return bytes;
}

size_t ReadHeader(char* data, size_t size, size_t count, void* userdata) {
    auto* reply = static_cast<TReply*>(userdata);
    const size_t bytes = size * count;
    reply->HeaderBytes += bytes;
    if (reply->HeaderBytes > kMaxHeaderBytes) {
        reply->HeadersTooLong = true;
        return 0; // makes the transfer fail
    }
    const std::string_view line(data, bytes);
    if (line.compare(0, 5, "HTTP/") == 0) {
        // "HTTP/1.1 404 Not Found": keep "404 Not Found", as much of it as
        // a message can show, without the server's control characters.
        const size_t blank = line.find(' ');
        reply->StatusLine =
            TextToShow(blank == std::string::npos ? line : line.substr(blank + 1), kMaxStatusChars);
    }
    return bytes;
}

class TCurlHttpClient : public IHttpClient {
public:
    explicit TCurlHttpClient(const THttpOptions& options) : Options(options) {
        // A function-local static runs once, even when several threads create clients. The result
        // is kept, so after a failed start every later constructor call throws too.
        static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (init != CURLE_OK)
            throw std::runtime_error(std::string("Cannot start the HTTP client: ") +
                                     curl_easy_strerror(init));
    }

    std::string Get(const std::string& url, const std::vector<std::string>& headers) override {
        // Makes one request per call and hands back the body and any redirect target. The time
        // limit is whatever remains until the given deadline: if 4 of 10 seconds are gone, this
        // request gets 6.
        return FollowRedirects(url, Options, [&](const std::string& address, auto deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            // libcurl takes a timeout of 0 as no limit at all, so a used-up deadline must not
            // reach it.
            if (left <= 0)
                throw HttpTimedOut(url, Options.TimeoutMilliseconds);
            THttpHop hop;
            hop.Body = GetOnce(address, headers, left, hop.Location);
            return hop;
        });
    }

private:
    THttpOptions Options;

    // One request without following redirects; `location` receives the
    // target of a redirect reply.
    std::string GetOnce(const std::string& url, const std::vector<std::string>& headers,
                        long timeoutMilliseconds, std::string& location) {
        CURL* curl = curl_easy_init();
        if (!curl)
            throw std::runtime_error("Cannot start the HTTP client");
        curl_slist* list = nullptr;
        for (const std::string& header : headers)
            list = curl_slist_append(list, header.c_str());

        TReply reply;
        reply.MaxBodyBytes = Options.MaxBodyBytes;
        char error[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // No proxy, whatever the environment says.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        if (!Options.CaFile.empty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, Options.CaFile.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMilliseconds);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMilliseconds);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // A reply that announces a larger body is refused before it comes.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(Options.MaxBodyBytes));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReadHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);

        const CURLcode result = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* redirect = nullptr;
        if (result == CURLE_OK && status >= 300 && status < 400 &&
            curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect)
            location = redirect;
        curl_slist_free_all(list);
        curl_easy_cleanup(curl);

        if (reply.TooLong || result == CURLE_FILESIZE_EXCEEDED)
            throw std::runtime_error("The reply from " + url + " is longer than " +
                                     std::to_string(Options.MaxBodyBytes) + " bytes");
        if (reply.HeadersTooLong || (HeadersTooLarge(result) && reply.Body.empty()))
            throw std::runtime_error("The reply from " + url + " has headers too long to read");
        if (result == CURLE_OPERATION_TIMEDOUT)
            throw HttpTimedOut(url, Options.TimeoutMilliseconds);
        if (result != CURLE_OK)
            throw std::runtime_error("Cannot get " + url + ": " +
                                     (error[0] ? std::string(error) : curl_easy_strerror(result)));
        if (status >= 400)
            throw std::runtime_error(
                url + " answered " +
                (reply.StatusLine.empty() ? std::to_string(status) : reply.StatusLine));
        return reply.Body;
    }
};

} // namespace

std::unique_ptr<IHttpClient> CreateCurlHttpClient(const THttpOptions& options) {
    return std::make_unique<TCurlHttpClient>(options);
}
