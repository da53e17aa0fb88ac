// The HTTP client's contract, the same for every client: each test program
// runs these cases against its system's client (http_contract.h) and the web
// servers of http_routes.py.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "http_contract.h"
#include "support/updatequery.h"

namespace {

const std::vector<std::string> Headers = {"Accept: text/html, */*",
                                          "User-Agent: Mozilla/3.0 (compatible; Indy Library)"};
const std::string Offer = "UPDATE|2.2|https://example.org/x|y|New things\r\n";

std::string Http() {
    return RouteServers().Http;
}
std::string Https() {
    return RouteServers().Https;
}
// Every request the servers have had in this program, oldest first.
std::string RequestLog() {
    std::ifstream in(RouteServers().LogFile, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ErrorOf(IHttpClient& http, const std::string& url) {
    try {
        http.Get(url, Headers);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

// Wine 8's WinHTTP neither ends a synchronous wait for a reply at its time-out
// nor completes a TLS handshake with the test server; Windows does both. The
// cases that need either are in the suite HttpClientNotUnderWine, which has a
// ctest entry of its own in the Windows build, reported as skipped under Wine.
#define SKIP_UNDER_WINE(why)                                                                       \
    if (UnderWine())                                                                               \
    GTEST_SKIP() << why

TEST(HttpClient, ReturnsTheBodyAndSendsTheHeaders) {
    auto http = CreateClientUnderTest();
    // The fragment is the browser's business: it is not sent.
    EXPECT_EQ(http->Get(Http() + "/updates.php?product=quillane&version=2.1#top", Headers), Offer);
    ExpectUpdateQuery(RequestLog());
}

TEST(HttpClient, AnErrorStatusFailsWithTheStatus) {
    auto http = CreateClientUnderTest();
    for (const char* status : {"400 Bad Request", "404 Not Found", "500 Internal Server Error",
                               "503 Service Unavailable"}) {
        const std::string url = Http() + "/status/" + std::string(status, 3);
        EXPECT_EQ(ErrorOf(*http, url), url + " answered " + status);
    }
}

TEST(HttpClientNotUnderWine, AServerThatNeverAnswersTimesOut) {
    SKIP_UNDER_WINE("Wine's WinHTTP waits for a reply without limit");
    THttpOptions options;
    options.TimeoutMilliseconds = 1000;
    auto http = CreateClientUnderTest(options);
    const auto start = std::chrono::steady_clock::now();
    const std::string url = Http() + "/silent";
    EXPECT_EQ(ErrorOf(*http, url), "No reply from " + url + " within 1 second");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "the time-out bounds the wait";
}

TEST(HttpClient, ARefusedConnectionFails) {
    auto http = CreateClientUnderTest();
    const std::string url = "http://127.0.0.1:" + std::to_string(RefusedLoopbackPort()) + "/";
    const std::string error = ErrorOf(*http, url);
    EXPECT_EQ(error.rfind("Cannot get " + url + ": ", 0), 0u) << error;
}

TEST(HttpClient, HttpsToAnUntrustedServerFailsWithoutABody) {
    // A self-signed certificate the system does not trust. Under Wine the
    // handshake fails before the certificate is looked at: an error all the same.
    const std::string url = Https() + "/updates.php?untrusted";
    const std::string error = ErrorOf(*CreateClientUnderTest(), url);
    EXPECT_EQ(error.rfind("Cannot get " + url + ": ", 0), 0u) << error;
    if (!UnderWine()) {
        EXPECT_NE(error.find("certificate"), std::string::npos) << error;
    }
    EXPECT_EQ(RequestLog().find("GET /updates.php?untrusted"), std::string::npos)
        << "the request went out";
}

TEST(HttpClientNotUnderWine, HttpsWorksOnceTheCertificateIsTrusted) {
    SKIP_UNDER_WINE("Wine's WinHTTP cannot set up TLS with the test server");
    const TTrust trust = TrustTheServersCertificate();
    EXPECT_EQ(CreateClientUnderTest(trust.Options)->Get(Https() + "/updates.php", Headers), Offer);
}

TEST(HttpClient, RefusesAddressesOutsideTheRules) {
    auto http = CreateClientUnderTest();
    for (const char* url : {"http://example.org/updates.php", "ftp://127.0.0.1/x",
                            "file:///etc/passwd", "http://localhost@example.org/"}) {
        const std::string error = ErrorOf(*http, url);
        EXPECT_EQ(error.rfind("The address ", 0), 0u) << url << ": " << error;
    }
}

TEST(HttpClient, RedirectsAreFollowedOnlyToAllowedAddresses) {
    auto http = CreateClientUnderTest();
    // Absolute and relative targets.
    EXPECT_EQ(
        http->Get(Http() + "/redirect/302?to=" + Http() + "/updates.php%3Ffrom%3Dhop", Headers),
        Offer);
    EXPECT_NE(RequestLog().find("GET /updates.php?from=hop "), std::string::npos);
    EXPECT_EQ(http->Get(Http() + "/redirect/301?to=/updates.php", Headers), Offer);

    for (const char* location :
         {"http://example.org/plain", "file:///etc/passwd", "ftp://127.0.0.1/x"}) {
        const std::string error = ErrorOf(*http, Http() + "/redirect/301?to=" + location);
        EXPECT_EQ(error.rfind("Refused to follow a redirect: ", 0), 0u)
            << location << ": " << error;
    }
    EXPECT_NE(ErrorOf(*http, Http() + "/loop").find("Too many redirects"), std::string::npos);
}

TEST(HttpClientNotUnderWine, ARedirectFromHttpsNeverGoesToPlainHttp) {
    SKIP_UNDER_WINE("Wine's WinHTTP cannot set up TLS with the test server");
    const TTrust trust = TrustTheServersCertificate();
    auto http = CreateClientUnderTest(trust.Options);
    const std::string plain = Http() + "/in-the-clear";
    EXPECT_EQ(ErrorOf(*http, Https() + "/redirect/302?to=" + plain),
              "Refused to follow a redirect: " + plain + " is plain http, reached from https");
    EXPECT_EQ(RequestLog().find("GET /in-the-clear"), std::string::npos)
        << "nothing reached the plain server";

    // From https to https it goes on.
    EXPECT_EQ(http->Get(Https() + "/redirect/302?to=" + Https() + "/updates.php", Headers), Offer);
}

TEST(HttpClient, WhatAServerSaysIsCutBeforeAMessageShowsIt) {
    // A 90 KB reason phrase with control characters (the route's): the
    // message shows the status and a short, clean start of the phrase.
    auto http = CreateClientUnderTest();
    const std::string url = Http() + "/hostile-reason/404";
    const std::string error = ErrorOf(*http, url);
    EXPECT_EQ(error.rfind(url + " answered 404 Not [31mFound xxx", 0), 0u) << error.substr(0, 200);
    EXPECT_LT(error.size(), url.size() + 120) << error.substr(0, 200);
    EXPECT_EQ(error.substr(error.size() - 3), "...");
}

TEST(HttpClient, AnOverlongReplyIsRefused) {
    THttpOptions options;
    options.MaxBodyBytes = 4096;
    EXPECT_NE(ErrorOf(*CreateClientUnderTest(options), Http() + "/body/5000")
                  .find("longer than 4096 bytes"),
              std::string::npos);
    options.MaxBodyBytes = 5000;
    EXPECT_EQ(CreateClientUnderTest(options)->Get(Http() + "/body/5000", Headers).size(), 5000u);
}

} // namespace
