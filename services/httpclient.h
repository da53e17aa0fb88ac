// A small HTTP client: one GET at a time, the body as text. The backends
// (libcurl, WinHTTP) and their factories are in platform/.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    // Fetches `url` with the extra request headers ("Name: value") and returns
    // the reply body. Throws std::runtime_error with a readable message on any
    // failure: an address HttpAddressProblem refuses, no connection, a
    // certificate that does not verify, the time-out, or a reply status of
    // 400 or above.
    [[nodiscard]] virtual std::string Get(const std::string& url,
                                          const std::vector<std::string>& headers) = 0;
};

struct THttpOptions {
    // The whole request, connection included, must end within this time.
    long TimeoutMilliseconds = 10000;
    // Certificates to trust instead of the system's store; empty for the store.
    std::string CaFile;
    // A longer reply is refused: the program only ever fetches a few lines.
    size_t MaxBodyBytes = 1 << 20;
    // Redirects are followed only to addresses HttpAddressProblem allows.
    int MaxRedirects = 5;
};
