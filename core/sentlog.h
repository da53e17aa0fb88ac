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
// Each line goes to the file as it is written, so a crash or kill during a long
// run loses no name already handled.
//
// Failures throw EFileError (core/filebytes.h) naming the log's path, with the
// system's reason: the log then holds exactly the lines written before.
class TSentLog {
public:
    TSentLog() = default;
    ~TSentLog();
    TSentLog(const TSentLog&) = delete;
    TSentLog& operator=(const TSentLog&) = delete;

    // Opens for appending, creating an empty file when missing.
    // Throws "Cannot open the names log "PATH": REASON".
    void OpenSentLog(const std::string& path);
    // Writes name + CR LF. A last line without its line end (from an older
    // version or another program) gets one first, so names are never glued
    // together. Throws "Cannot write to the names log "PATH": REASON"; the
    // file is then cut back to its length before, so no partial line stays.
    void AppendSentLog(const std::string& name);
    // Closes when open. Throws when closing reveals a failed write.
    void CloseSentLog();
    bool IsOpen() const { return File != nullptr; }

private:
    std::FILE* File = nullptr;
    std::string Path;
    bool LineEndMissing = false;
};
