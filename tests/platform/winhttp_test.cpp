// The WinHTTP client against the web servers that with-http-server.sh starts.
// winsock2.h must come before windows.h.
#include <winsock2.h>

#include <windows.h>

#include <wincrypt.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/platform_win.h"

namespace {

const std::vector<std::string> Headers = {"Accept: text/html, */*",
                                          "User-Agent: Mozilla/3.0 (compatible; Indy Library)"};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string(name) + " is not set: run with with-http-server.sh");
    return value;
}
std::string Http() {
    return "http://127.0.0.1:" + Env("QUILLANE_HTTP_PORT");
}
std::string Https() {
    return "https://127.0.0.1:" + Env("QUILLANE_HTTPS_PORT");
}
std::string RequestLog() {
    std::ifstream in(Env("QUILLANE_HTTP_LOG"), std::ios::binary);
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
// cases that need either are in the suite WinHttpClientNotUnderWine, which
// has a ctest entry of its own, reported as skipped under Wine.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// A loopback port on which nothing listens: connecting is refused.
int ClosedLoopbackPort() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    closesocket(s);
    WSACleanup();
    return ntohs(address.sin_port);
}

TEST(WinHttpClient, ReturnsTheBodyAndSendsTheHeaders) {
    auto http = CreateWinHttpClient();
    EXPECT_EQ(http->Get(Http() + "/answer?product=quillane&version=2.1#top", Headers),
              "UPDATE|2.2|https://example.org/x|y|New things\r\n");
    const std::string log = RequestLog();
    EXPECT_NE(log.find("GET /answer?product=quillane&version=2.1 HTTP/1.1\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Accept: text/html, */*\n"), std::string::npos) << log;
    EXPECT_NE(log.find("User-Agent: Mozilla/3.0 (compatible; Indy Library)\n"), std::string::npos)
        << log;
}

TEST(WinHttpClient, AnErrorStatusFailsWithTheStatus) {
    auto http = CreateWinHttpClient();
    for (const char* status : {"400 Bad Request", "404 Not Found", "500 Internal Server Error",
                               "503 Service Unavailable"}) {
        const std::string url = Http() + "/status/" + std::string(status, 3);
        EXPECT_EQ(ErrorOf(*http, url), url + " answered " + status);
    }
}

TEST(WinHttpClientNotUnderWine, AServerThatNeverAnswersTimesOut) {
    if (UnderWine())
        GTEST_SKIP() << "Wine's WinHTTP waits for a reply without limit";
    THttpOptions options;
    options.TimeoutMilliseconds = 1000;
    auto http = CreateWinHttpClient(options);
    const auto start = std::chrono::steady_clock::now();
    const std::string url = Http() + "/silent";
    EXPECT_EQ(ErrorOf(*http, url), "No reply from " + url + " within 1 second");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "the time-out bounds the wait";
}

TEST(WinHttpClient, ARefusedConnectionFails) {
    auto http = CreateWinHttpClient();
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/";
    const std::string error = ErrorOf(*http, url);
    EXPECT_EQ(error.rfind("Cannot get " + url + ": ", 0), 0u) << error;
}

// The test server's certificate in the user's trusted roots while it lives.
class TTrustedTestCertificate {
public:
    TTrustedTestCertificate() {
        std::ifstream in(Env("QUILLANE_TEST_CERT"), std::ios::binary);
        std::stringstream pem;
        pem << in.rdbuf();
        const std::string text = pem.str();
        DWORD size = 0;
        CryptStringToBinaryA(text.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                             nullptr);
        std::vector<BYTE> der(size);
        if (!size || !CryptStringToBinaryA(text.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(),
                                           &size, nullptr, nullptr))
            throw std::runtime_error("cannot read the test certificate");
        Store =
            CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
        if (!Store || !CertAddEncodedCertificateToStore(Store, X509_ASN_ENCODING, der.data(), size,
                                                        CERT_STORE_ADD_REPLACE_EXISTING, &Added))
            throw std::runtime_error("cannot trust the test certificate");
    }
    ~TTrustedTestCertificate() {
        if (Added)
            CertDeleteCertificateFromStore(Added); // frees the context too
        if (Store)
            CertCloseStore(Store, 0);
    }

private:
    HCERTSTORE Store = nullptr;
    PCCERT_CONTEXT Added = nullptr;
};

TEST(WinHttpClient, HttpsToAnUntrustedServerFailsWithoutABody) {
    // A self-signed certificate the system does not trust. Under Wine the
    // handshake fails before the certificate is looked at: an error all the same.
    const std::string url = Https() + "/answer?untrusted";
    const std::string error = ErrorOf(*CreateWinHttpClient(), url);
    EXPECT_EQ(error.rfind("Cannot get " + url + ": ", 0), 0u) << error;
    if (!UnderWine()) {
        EXPECT_NE(error.find("certificate"), std::string::npos) << error;
    }
    EXPECT_EQ(RequestLog().find("GET /answer?untrusted"), std::string::npos)
        << "the request went out";
}

TEST(WinHttpClientNotUnderWine, HttpsVerifiesTheCertificateWithTheSystemsStore) {
    if (UnderWine())
        GTEST_SKIP() << "Wine's WinHTTP cannot set up TLS with the test server";
    const std::string url = Https() + "/answer";
    // The server, once the system trusts its certificate.
    {
        TTrustedTestCertificate trusted;
        EXPECT_EQ(CreateWinHttpClient()->Get(url, Headers),
                  "UPDATE|2.2|https://example.org/x|y|New things\r\n");
    }
    // No certificate file instead of the store here.
    THttpOptions options;
    options.CaFile = Env("QUILLANE_TEST_CERT");
    EXPECT_THROW(CreateWinHttpClient(options), std::invalid_argument);
}

TEST(WinHttpClient, RefusesAddressesOutsideTheRules) {
    auto http = CreateWinHttpClient();
    for (const char* url : {"http://example.org/updates.php", "ftp://127.0.0.1/x",
                            "file:///etc/passwd", "http://localhost@example.org/"}) {
        const std::string error = ErrorOf(*http, url);
        EXPECT_EQ(error.rfind("The address ", 0), 0u) << url << ": " << error;
    }
}

TEST(WinHttpClient, RedirectsAreFollowedOnlyToAllowedAddresses) {
    auto http = CreateWinHttpClient();
    const std::string offer = "UPDATE|2.2|https://example.org/x|y|New things\r\n";
    // Absolute and relative targets.
    EXPECT_EQ(http->Get(Http() + "/redirect/302?to=" + Http() + "/answer%3Ffrom%3Dhop", Headers),
              offer);
    EXPECT_NE(RequestLog().find("GET /answer?from=hop "), std::string::npos);
    EXPECT_EQ(http->Get(Http() + "/redirect/301?to=/answer", Headers), offer);

    for (const char* location :
         {"http://example.org/plain", "file:///etc/passwd", "ftp://127.0.0.1/x"}) {
        const std::string error = ErrorOf(*http, Http() + "/redirect/301?to=" + location);
        EXPECT_EQ(error.rfind("Refused to follow a redirect: ", 0), 0u)
            << location << ": " << error;
    }
    EXPECT_NE(ErrorOf(*http, Http() + "/loop").find("Too many redirects"), std::string::npos);
}

TEST(WinHttpClient, AnOverlongReplyIsRefused) {
    THttpOptions options;
    options.MaxBodyBytes = 4096;
    EXPECT_NE(ErrorOf(*CreateWinHttpClient(options), Http() + "/body/5000")
                  .find("longer than 4096 bytes"),
              std::string::npos);
    options.MaxBodyBytes = 5000;
    EXPECT_EQ(CreateWinHttpClient(options)->Get(Http() + "/body/5000", Headers).size(), 5000u);
}

} // namespace
