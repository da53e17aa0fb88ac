// The sent-names log: one name per line, CR LF, append only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// "dispatchlog.txt" in the given folder (which ends with a separator or is empty).
std::string SentLogPathIn(const std::string& folderWithSeparator);

// A log read for the duplicate check may be at most this large: millions of
// names, and far from what would swap the machine.
inline constexpr uint64_t MaxSentLogBytes = uint64_t{256} << 20;

// One writer's use of the log: open once, append per name, close on every way out.
// Each line is flushed as it is written, so a crash or kill during a long run
// loses no name already handled.
class TSentLog {
public:
    TSentLog() = default;
    ~TSentLog();
    TSentLog(const TSentLog&) = delete;
    TSentLog& operator=(const TSentLog&) = delete;

    // Opens for appending, creating an empty file when missing. False when the
    // log cannot be used; the caller goes on without logging.
    bool OpenSentLog(const std::string& path);
    // Writes name + CR LF. False when the line did not reach the file.
    bool AppendSentLog(const std::string& name);
    // Closes when open. Throws std::runtime_error when closing reveals a failed write.
    void CloseSentLog();
    bool IsOpen() const { return File != nullptr; }

private:
    std::FILE* File = nullptr;
    std::string Path;
};
