// What the HTTP client contract (http_contract_test.cpp) needs of the client
// under test. Each test program builds the contract with one client's
// definitions of these: http_contract_curl.cpp (Linux) or
// http_contract_winhttp.cpp (Windows, run under Wine).
#pragma once

#include <memory>
#include <string>

#include "services/httpclient.h"

// The client of this build.
std::unique_ptr<IHttpClient> CreateClientUnderTest(const THttpOptions& options = {});

// The web servers of http_routes.py on 127.0.0.1, plain and https.
struct TRouteServers {
    std::string Http;     // http://127.0.0.1:<port>
    std::string Https;    // https://127.0.0.1:<port>, a self-signed certificate
    std::string LogFile;  // every request's line and headers, as received
    std::string CertFile; // that certificate, PEM
};
const TRouteServers& RouteServers();

// The options under which the client trusts the https server, for as long as
// Guard lives (the curl client is given the certificate's file; the WinHTTP
// client trusts the system's store only, which holds it meanwhile).
struct TTrust {
    THttpOptions Options;
    std::shared_ptr<void> Guard;
};
TTrust TrustTheServersCertificate(THttpOptions options = {});

// A loopback port on which nothing listens: connecting is refused.
int RefusedLoopbackPort();

// Whether the program runs under Wine, whose WinHTTP cannot run some cases.
bool UnderWine();
