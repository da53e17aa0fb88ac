// The contract's client on Linux: libcurl. The program starts the web servers
// of http_routes.py itself (unless with-http-server.sh did), once, and stops
// them when it ends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "http_contract.h"
#include "platform/http_curl.h"
#include "support/test_server.h"

#ifndef QUILLANE_HTTP_ROUTES
#error "QUILLANE_HTTP_ROUTES must name tests/platform/http_routes.py"
#endif

std::unique_ptr<IHttpClient> CreateClientUnderTest(const THttpOptions& options) {
    return CreateCurlHttpClient(options);
}

namespace {

class TRouteServerProcess {
public:
    TRouteServerProcess() {
        const TTestCertificate& certificate = TTestCertificate::Get();
        Servers.LogFile = Dir.File("requests.log");
        Servers.CertFile = certificate.CertFile();
        WriteFile(Servers.LogFile, "");
        const std::string ports = Dir.File("ports");
        const std::vector<std::string> args = {"/usr/bin/python3",
                                               QUILLANE_HTTP_ROUTES,
                                               "--ports",
                                               ports,
                                               "--log",
                                               Servers.LogFile,
                                               "--cert",
                                               certificate.CertFile(),
                                               "--key",
                                               certificate.KeyFile()};
        Child = StartProgram(args);
        // The ports file appears, whole, once both servers listen.
        int http = 0, https = 0;
        for (int i = 0; i < 200 && !http; ++i) { // up to 10 seconds
            std::ifstream in(ports);
            if (!(in >> http >> https))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!http || !https) {
            Stop();
            throw std::runtime_error("the test web servers did not start");
        }
        Servers.Http = "http://127.0.0.1:" + std::to_string(http);
        Servers.Https = "https://127.0.0.1:" + std::to_string(https);
    }
    ~TRouteServerProcess() { Stop(); }
    TRouteServerProcess(const TRouteServerProcess&) = delete;
    TRouteServerProcess& operator=(const TRouteServerProcess&) = delete;

    TTempDir Dir;
    TRouteServers Servers;

private:
    pid_t Child = -1;

    void Stop() {
        if (Child <= 0)
            return;
        kill(Child, SIGTERM);
        waitpid(Child, nullptr, 0);
        Child = -1;
    }
};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

const TRouteServers& RouteServers() {
    static const TRouteServers servers = [] {
        // Started around the program (with-http-server.sh), or here.
        if (!Env("QUILLANE_HTTP_PORT").empty()) {
            return TRouteServers{"http://127.0.0.1:" + Env("QUILLANE_HTTP_PORT"),
                                 "https://127.0.0.1:" + Env("QUILLANE_HTTPS_PORT"),
                                 Env("QUILLANE_HTTP_LOG"), Env("QUILLANE_TEST_CERT")};
        }
        static TRouteServerProcess process;
        return process.Servers;
    }();
    return servers;
}

TTrust TrustTheServersCertificate(THttpOptions options) {
    options.CaFile = RouteServers().CertFile;
    return {options, nullptr};
}

int RefusedLoopbackPort() {
    return ClosedLoopbackPort();
}

bool UnderWine() {
    return false;
}

// Beyond the contract: this client bounds the headers it keeps, and refuses
// headers of megabytes in words, not as the library's "Out of memory".
// (WinHTTP applies a limit of its own, which Wine does not.)
TEST(CurlHttpClient, HeadersOfMegabytesAreRefusedInWords) {
    auto http = CreateClientUnderTest();
    for (const char* bytes : {"307200", "5242880"}) {
        SCOPED_TRACE(bytes);
        const std::string swollen = RouteServers().Http + "/filler/" + bytes;
        std::string error = "(no error)";
        try {
            http->Get(swollen, {"Accept: text/html, */*",
                                "User-Agent: Mozilla/3.0 (compatible; Indy Library)"});
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "The reply from " + swollen + " has headers too long to read");
    }
}
