// The contract's client on Windows: WinHTTP. Wine cannot start the Linux web
// servers, so with-http-server.sh starts them around the program and names
// them in the environment.
// winsock2.h must come before windows.h.
#include <winsock2.h>

#include <windows.h>

#include <wincrypt.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "http_contract.h"
#include "platform/platform_win.h"

std::unique_ptr<IHttpClient> CreateClientUnderTest(const THttpOptions& options) {
    return CreateWinHttpClient(options);
}

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string(name) + " is not set: run with with-http-server.sh");
    return value;
}

// The test server's certificate in the user's trusted roots while it lives.
class TTrustedTestCertificate {
public:
    TTrustedTestCertificate() {
        std::ifstream in(RouteServers().CertFile, std::ios::binary);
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
    TTrustedTestCertificate(const TTrustedTestCertificate&) = delete;
    TTrustedTestCertificate& operator=(const TTrustedTestCertificate&) = delete;

private:
    HCERTSTORE Store = nullptr;
    PCCERT_CONTEXT Added = nullptr;
};

} // namespace

const TRouteServers& RouteServers() {
    static const TRouteServers servers{"http://127.0.0.1:" + Env("QUILLANE_HTTP_PORT"),
                                       "https://127.0.0.1:" + Env("QUILLANE_HTTPS_PORT"),
                                       Env("QUILLANE_HTTP_LOG"), Env("QUILLANE_TEST_CERT")};
    return servers;
}

TTrust TrustTheServersCertificate(THttpOptions options) {
    return {options, std::make_shared<TTrustedTestCertificate>()};
}

int RefusedLoopbackPort() {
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

bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Beyond the contract: this client takes no certificate file, only the
// system's store.
TEST(WinHttpClient, RefusesACertificateFile) {
    THttpOptions options;
    options.CaFile = RouteServers().CertFile;
    EXPECT_THROW(CreateWinHttpClient(options), std::invalid_argument);
}
