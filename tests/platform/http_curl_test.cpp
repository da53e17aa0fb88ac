// The libcurl client against a web server on 127.0.0.1 that each test starts.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/http_curl.h"
#include "support/test_server.h"

namespace {

const std::vector<std::string> Headers = {"Accept: text/html, */*",
                                          "User-Agent: Mozilla/3.0 (compatible; Indy Library)"};

std::string ErrorOf(IHttpClient& http, const std::string& url) {
    try {
        http.Get(url, Headers);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(CurlHttpClient, ReturnsTheBodyAndSendsTheHeaders) {
    TTestServer server(Answer(200, "UPDATE|2.2|https://example.org/x|y|New things\r\n"));
    auto http = CreateCurlHttpClient();
    EXPECT_EQ(http->Get(server.BaseUrl() + "/updates.php?product=quillane&version=2.1", Headers),
              "UPDATE|2.2|https://example.org/x|y|New things\r\n");
    const std::string log = server.RequestLog();
    ExpectUpdateQuery(log);
}

TEST(CurlHttpClient, AnErrorStatusFailsWithTheStatus) {
    for (int status : {400, 404, 500, 503}) {
        TTestServer server(Answer(status, "error page"));
        auto http = CreateCurlHttpClient();
        const std::string error = ErrorOf(*http, server.BaseUrl() + "/updates.php");
        EXPECT_NE(error.find(" answered " + std::to_string(status)), std::string::npos) << error;
    }
}

TEST(CurlHttpClient, AServerThatNeverAnswersTimesOut) {
    TTestServer server(NoAnswer());
    THttpOptions options;
    options.TimeoutMilliseconds = 1000;
    auto http = CreateCurlHttpClient(options);
    const auto start = std::chrono::steady_clock::now();
    const std::string error = ErrorOf(*http, server.BaseUrl() + "/updates.php");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_NE(error.find("No reply from http://127.0.0.1:"), std::string::npos) << error;
    EXPECT_NE(error.find("within 1 second"), std::string::npos) << error;
    EXPECT_LT(took, std::chrono::seconds(5)) << "the time-out bounds the wait";
}

TEST(CurlHttpClient, ARefusedConnectionFails) {
    auto http = CreateCurlHttpClient();
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/";
    const std::string error = ErrorOf(*http, url);
    EXPECT_EQ(error.rfind("Cannot get " + url + ": ", 0), 0u) << error;
}

TEST(CurlHttpClient, HttpsVerifiesTheCertificate) {
    TTestServer server(TlsAnswer("secret"));
    const std::string url = server.BaseUrl() + "/updates.php";

    // A self-signed certificate the system does not trust: refused.
    auto strict = CreateCurlHttpClient();
    const std::string error = ErrorOf(*strict, url);
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;

    // The same server, once its certificate is trusted: TLS works.
    THttpOptions options;
    options.CaFile = TTestCertificate::Get().CertFile();
    auto trusting = CreateCurlHttpClient(options);
    EXPECT_EQ(trusting->Get(url, Headers), "secret");
}

TEST(CurlHttpClient, RefusesAddressesOutsideTheRules) {
    auto http = CreateCurlHttpClient();
    for (const char* url : {"http://example.org/updates.php", "ftp://127.0.0.1/x",
                            "file:///etc/passwd", "http://localhost@example.org/"}) {
        const std::string error = ErrorOf(*http, url);
        EXPECT_EQ(error.rfind("The address ", 0), 0u) << url << ": " << error;
    }
}

TEST(CurlHttpClient, RedirectsAreFollowedOnlyToAllowedAddresses) {
    TTestServer target(Answer(200, "arrived"));
    TTestServer hop(Redirect(302, target.BaseUrl() + "/final"));
    auto http = CreateCurlHttpClient();
    EXPECT_EQ(http->Get(hop.BaseUrl() + "/start", Headers), "arrived");
    EXPECT_NE(target.RequestLog().find("GET /final "), std::string::npos);

    for (const char* location :
         {"http://example.org/plain", "file:///etc/passwd", "ftp://127.0.0.1/x"}) {
        TTestServer bad(Redirect(301, location));
        const std::string error = ErrorOf(*http, bad.BaseUrl() + "/");
        EXPECT_EQ(error.rfind("Refused to follow a redirect: ", 0), 0u)
            << location << ": " << error;
    }

    TTestServer loop(Redirect(302, "/again"));
    EXPECT_NE(ErrorOf(*http, loop.BaseUrl() + "/").find("Too many redirects"), std::string::npos);
}

TEST(CurlHttpClient, ARedirectFromHttpsNeverGoesToPlainHttp) {
    THttpOptions options;
    options.CaFile = TTestCertificate::Get().CertFile();
    auto http = CreateCurlHttpClient(options);
    TTestServer plain(Answer(200, "in the clear"));
    TServerReply down = Redirect(302, plain.BaseUrl() + "/local");
    down.Tls = true;
    TTestServer secureHop(down);
    EXPECT_EQ(ErrorOf(*http, secureHop.BaseUrl() + "/"),
              "Refused to follow a redirect: " + plain.BaseUrl() +
                  "/local is plain http, reached from https");
    EXPECT_EQ(plain.RequestLog(), "") << "nothing reached the plain server";

    // From https to https it goes on.
    TTestServer secure(TlsAnswer("arrived"));
    TServerReply across = Redirect(302, secure.BaseUrl() + "/final");
    across.Tls = true;
    TTestServer acrossHop(across);
    EXPECT_EQ(http->Get(acrossHop.BaseUrl() + "/", Headers), "arrived");
}

TEST(CurlHttpClient, WhatAServerSaysIsCutBeforeAMessageShowsIt) {
    // A 90 KB reason phrase with control characters: the message shows the
    // status and a short, clean start of the phrase.
    TServerReply hostile = Answer(404, "error page");
    hostile.Reason = "Not\x01\x1b[31mFound " + std::string(90000, 'x');
    TTestServer server(hostile);
    auto http = CreateCurlHttpClient();
    const std::string url = server.BaseUrl() + "/updates.php";
    const std::string error = ErrorOf(*http, url);
    EXPECT_EQ(error.rfind(url + " answered 404 Not [31mFound xxx", 0), 0u) << error.substr(0, 200);
    EXPECT_LT(error.size(), url.size() + 120) << error.substr(0, 200);
    EXPECT_EQ(error.substr(error.size() - 3), "...");

    // Headers of megabytes: refused, in words, not as the library's "Out of memory".
    for (const size_t bytes : {size_t{300} * 1024, size_t{5} << 20}) {
        SCOPED_TRACE(bytes);
        TServerReply swollen = Answer(200, "UPDATE|2.2|https://example.org/x|y|m");
        swollen.FillerBytes = bytes;
        TTestServer big(swollen);
        EXPECT_EQ(ErrorOf(*http, big.BaseUrl() + "/"),
                  "The reply from " + big.BaseUrl() + "/ has headers too long to read");
    }
}

TEST(CurlHttpClient, AnOverlongReplyIsRefused) {
    TTestServer server(Answer(200, std::string(5000, 'x')));
    THttpOptions options;
    options.MaxBodyBytes = 4096;
    auto http = CreateCurlHttpClient(options);
    EXPECT_NE(ErrorOf(*http, server.BaseUrl() + "/").find("longer than 4096 bytes"),
              std::string::npos);
    options.MaxBodyBytes = 5000;
    EXPECT_EQ(CreateCurlHttpClient(options)->Get(server.BaseUrl() + "/", Headers).size(), 5000u);
}

} // namespace
