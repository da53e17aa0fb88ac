// The sent-names log: one name per line, CR LF, append only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// "dispatchlog.txt" in the given folder (which ends with a separator or is empty).
std::string SentLogPathIn(const std::string& folderWithSeparator);

// A log read for the duplicate check may be at most this large: millions of
// names, and far from what would swap the machine.
inline constexpr uint64_t MaxSentLogBytes = uint64_t{256} << 20;

// The open file under the log. Each call gives 0 or the system's error
// number (errno); a fake in the tests makes any step fail.
class ISentLogFile {
public:
    virtual ~ISentLogFile() = default;
    virtual int Length(int64_t& length) = 0;
    // Up to `count` bytes from `offset` (fewer at the end of the file).
    virtual int Read(int64_t offset, size_t count, std::string& bytes) = 0;
    // Writes at the end and hands the bytes to the system at once.
    virtual int Append(const std::string& bytes) = 0;
    // Cuts the file back to `length` bytes.
    virtual int CutBack(int64_t length) = 0;
    // Through to the disk, then closed; the file is closed whatever the result.
    virtual int Close() = 0;
};

// Opens the file at `path` for appending (created empty when missing). On
// failure null, with the reason for the user in `reason` and `error` set.
using TSentLogOpener = std::function<std::unique_ptr<ISentLogFile>(
    const std::string& path, std::string& reason, int& error)>;

// The real files: only a regular file is taken (a link is followed); a
// device or a pipe in the log's place is refused, without waiting on it.
std::unique_ptr<ISentLogFile> OpenSentLogFile(const std::string& path, std::string& reason,
                                              int& error);

// One writer's use of the log: open once, append per name, close on every way out.
// Each line goes to the file as it is written, so a crash or kill during a long
// run loses no name already handled.
//
// Failures throw EFileError (core/filebytes.h) naming the log's path, with the
// system's reason: the log then holds exactly the lines written before, or
// the message names the cut-off text that could not be removed.
class TSentLog {
public:
    TSentLog();
    explicit TSentLog(TSentLogOpener opener);
    ~TSentLog();
    TSentLog(const TSentLog&) = delete;
    TSentLog& operator=(const TSentLog&) = delete;

    // Opens for appending, creating an empty file when missing.
    // Throws "Cannot open the names log "PATH": REASON". A last line without
    // its line end is no name Quillane wrote whole (a cut-off write, a line
    // typed in by hand): the open refuses to glue anything onto it and names
    // it, unless only its LF is missing.
    void OpenSentLog(const std::string& path);
    // Writes name + CR LF. Throws "Cannot write to the names log "PATH":
    // REASON"; the file is then cut back to its length before, so no partial
    // line stays. When even that fails, the message names the text left
    // behind, and every later append first tries the cut again and refuses
    // while it fails.
    void AppendSentLog(const std::string& name);
    // Closes when open. Throws when closing reveals a failed write.
    void CloseSentLog();
    bool IsOpen() const { return File != nullptr; }

private:
    TSentLogOpener Opener;
    std::unique_ptr<ISentLogFile> File;
    std::string Path;
    // Where a failed write's cut-off text begins, while it could not be cut
    // back; -1 when the file ends with a whole line.
    int64_t FragmentAt = -1;
};
