// A file-size limit for one scope (POSIX): writes past `bytes` fail with
// EFBIG ("File too large") instead of raising SIGXFSZ, as in the program.
// A regular file that refuses its next write, where a device would no longer
// be taken as a log.
#pragma once

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) : Previous(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &Saved);
        rlimit limited = Saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, Previous);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    void (*Previous)(int);
    rlimit Saved{};
};
#endif
