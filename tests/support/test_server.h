// A local web server for the HTTP tests: update_server.py in a child process,
// on 127.0.0.1 only. Every wait here is bounded.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/tempdir.h"
#include "support/updatequery.h"

#ifndef QUILLANE_TEST_SUPPORT_DIR
#error "QUILLANE_TEST_SUPPORT_DIR must name tests/support"
#endif

struct TServerReply {
    int Status = 200;
    std::string Body;
    std::string Location;
    bool Silent = false; // reads the request and never answers
    bool Tls = false;
    std::string Reason;     // the reason phrase instead of the usual one
    size_t FillerBytes = 0; // a header of this many bytes
};

inline TServerReply Answer(int status, const std::string& body) {
    TServerReply reply;
    reply.Status = status;
    reply.Body = body;
    return reply;
}
inline TServerReply Redirect(int status, const std::string& location) {
    TServerReply reply;
    reply.Status = status;
    reply.Location = location;
    return reply;
}
inline TServerReply NoAnswer() {
    TServerReply reply;
    reply.Silent = true;
    return reply;
}
inline TServerReply TlsAnswer(const std::string& body) {
    TServerReply reply = Answer(200, body);
    reply.Tls = true;
    return reply;
}

// A self-signed certificate for 127.0.0.1, made once per test program.
class TTestCertificate {
public:
    static const TTestCertificate& Get() {
        static const TTestCertificate certificate;
        return certificate;
    }
    std::string CertFile() const { return Dir.File("cert.pem"); }
    std::string KeyFile() const { return Dir.File("key.pem"); }

private:
    TTempDir Dir;
    TTestCertificate() {
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
            KeyFile() + "' -out '" + CertFile() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("openssl could not make a test certificate");
    }
};

// Starts `args` (a full path first) in a child process, its standard output
// on `outFd` when that is not -1; the child's pid.
inline pid_t StartProgram(const std::vector<std::string>& args, int outFd = -1) {
    const pid_t child = fork();
    if (child == 0) {
        if (outFd != -1) {
            dup2(outFd, STDOUT_FILENO);
            close(outFd);
        }
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

class TTestServer {
public:
    explicit TTestServer(const TServerReply& reply) {
        std::vector<std::string> args = {"/usr/bin/python3",
                                         QUILLANE_TEST_SUPPORT_DIR "/update_server.py",
                                         "--status",
                                         std::to_string(reply.Status),
                                         "--log",
                                         Dir.File("requests.log")};
        WriteFile(Dir.File("body"), reply.Body);
        args.insert(args.end(), {"--body-file", Dir.File("body")});
        if (!reply.Location.empty())
            args.insert(args.end(), {"--location", reply.Location});
        if (reply.Silent)
            args.push_back("--silent");
        if (!reply.Reason.empty()) {
            WriteFile(Dir.File("reason"), reply.Reason);
            args.insert(args.end(), {"--reason-file", Dir.File("reason")});
        }
        if (reply.FillerBytes > 0)
            args.insert(args.end(), {"--filler-bytes", std::to_string(reply.FillerBytes)});
        if (reply.Tls) {
            const TTestCertificate& certificate = TTestCertificate::Get();
            args.insert(args.end(),
                        {"--cert", certificate.CertFile(), "--key", certificate.KeyFile()});
        }
        Start(args);
        Scheme = reply.Tls ? "https" : "http";
    }
    ~TTestServer() { Stop(); }
    TTestServer(const TTestServer&) = delete;
    TTestServer& operator=(const TTestServer&) = delete;

    int Port = 0;
    std::string Scheme;
    std::string BaseUrl() const { return Scheme + "://127.0.0.1:" + std::to_string(Port); }
    // Request lines and headers as received, one block per request.
    std::string RequestLog() const { return ReadFile(Dir.File("requests.log")); }

private:
    TTempDir Dir;
    pid_t Child = -1;

    void Start(const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        // The server holds only the pipe's end it writes to.
        fcntl(out[0], F_SETFD, FD_CLOEXEC);
        Child = StartProgram(args, out[1]);
        close(out[1]);
        // The first line is the port; wait at most 10 seconds for it.
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (line.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{out[0], POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            char buffer[64];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, static_cast<size_t>(n));
        }
        close(out[0]);
        Port = std::atoi(line.c_str());
        if (Port <= 0) {
            Stop();
            throw std::runtime_error("the test server did not start");
        }
    }

    void Stop() {
        if (Child <= 0)
            return;
        kill(Child, SIGTERM);
        for (int i = 0; i < 100; ++i) { // up to 2 seconds
            if (waitpid(Child, nullptr, WNOHANG) == Child) {
                Child = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(Child, SIGKILL);
        waitpid(Child, nullptr, 0);
        Child = -1;
    }
};

// A loopback port on which nothing listens: connecting is refused.
inline int ClosedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}
