#include "core/sentlog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/filebytes.h"
#include "core/fileio.h"

std::string SentLogPathIn(const std::string& folderWithSeparator) {
    return folderWithSeparator + "dispatchlog.txt";
}

namespace {

// How much of a cut-off line a message quotes.
constexpr size_t QuotedTailBytes = 80;

class TStdioLogFile : public ISentLogFile {
public:
    explicit TStdioLogFile(std::FILE* file) : File(file) {
        // Unbuffered: each line reaches the file in one write, or is cut back whole.
        std::setvbuf(File, nullptr, _IONBF, 0);
    }
    ~TStdioLogFile() override {
        if (File)
            std::fclose(File);
    }
    int Length(int64_t& length) override {
        length = OpenFileLength(File);
        return length < 0 ? Errno() : 0;
    }
    int Read(int64_t offset, size_t count, std::string& bytes) override {
        bytes.assign(count, '\0');
        if (std::fseek(File, static_cast<long>(offset), SEEK_SET) != 0)
            return Errno();
        bytes.resize(std::fread(&bytes[0], 1, count, File));
        return std::ferror(File) ? Errno() : 0;
    }
    int Append(const std::string& bytes) override {
        // A seek between reading and writing, as the C library requires;
        // writes still go to the end (append mode).
        std::fseek(File, 0, SEEK_END);
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), File) == bytes.size() &&
            std::fflush(File) == 0)
            return 0;
        const int error = Errno();
        std::clearerr(File);
        return error;
    }
    int CutBack(int64_t length) override { return CutFileBack(File, length) ? 0 : Errno(); }
    int Close() override {
        std::FILE* f = File;
        File = nullptr;
        // Through to the disk once per writer, not per name: a long import stays quick.
        errno = 0;
        const bool synced = std::fflush(f) == 0 && FlushFileToDisk(f);
        int error = synced ? 0 : Errno();
        if (std::fclose(f) != 0 && error == 0)
            error = Errno();
        return error;
    }

private:
    static int Errno() { return errno != 0 ? errno : EIO; }
    std::FILE* File;
};

std::string Quoted(const std::string& path) {
    return "\"" + PathAsText(path) + "\"";
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, const std::string& reason,
                       bool missing = false) {
    throw EFileError(what + " the names log " + Quoted(path) + ": " + reason, reason, missing);
}
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    Fail(what, path, std::strerror(error), error == ENOENT);
}

// The text from `from` to the end of the file, for a message.
std::string TailFrom(ISentLogFile& file, int64_t from) {
    int64_t length = 0;
    std::string bytes;
    if (file.Length(length) != 0 || length <= from)
        return std::string();
    const int64_t start = std::max(from, length - static_cast<int64_t>(QuotedTailBytes));
    if (file.Read(start, static_cast<size_t>(length - start), bytes) != 0)
        return std::string();
    return (start > from ? "..." : "") + bytes;
}

} // namespace

std::unique_ptr<ISentLogFile> OpenSentLogFile(const std::string& path, std::string& reason,
                                              int& error) {
    errno = 0;
    std::FILE* file = OpenFileToAppend(path, reason);
    if (!file) {
        error = errno != 0 ? errno : EIO;
        return nullptr;
    }
    return std::make_unique<TStdioLogFile>(file);
}

TSentLog::TSentLog() : TSentLog(OpenSentLogFile) {}

TSentLog::TSentLog(TSentLogOpener opener) : Opener(std::move(opener)) {}

TSentLog::~TSentLog() {
    if (File)
        File->Close();
}

void TSentLog::OpenSentLog(const std::string& path) {
    if (File)
        CloseSentLog();
    Path = path;
    FragmentAt = -1;
    std::string reason;
    int error = 0;
    std::unique_ptr<ISentLogFile> file = Opener(path, reason, error);
    if (!file)
        Fail("Cannot open", path, reason, error == ENOENT);
    int64_t length = 0;
    if ((error = file->Length(length)) != 0) {
        file->Close();
        Fail("Cannot open", path, error);
    }
    // A last line without its line end: whose was it? Only one that lacks
    // just the LF of its CR LF is a name written whole; anything else could
    // be the front of a cut-off name, which a line end would turn into a
    // logged "name", so it is left for the user to finish or delete.
    std::string tail;
    const int64_t from = std::max<int64_t>(0, length - 256);
    if (length > 0 && (error = file->Read(from, static_cast<size_t>(length - from), tail)) != 0) {
        file->Close();
        Fail("Cannot open", path, error);
    }
    if (!tail.empty() && tail.back() != '\n') {
        if (tail.back() == '\r') {
            if ((error = file->Append("\n")) != 0) {
                file->Close();
                Fail("Cannot open", path, error);
            }
        } else {
            const size_t lineStart = tail.rfind('\n');
            std::string line = lineStart == std::string::npos ? tail : tail.substr(lineStart + 1);
            if (line.size() > QuotedTailBytes)
                line = "..." + line.substr(line.size() - QuotedTailBytes);
            file->Close();
            Fail("Cannot open", path,
                 "its last line, \"" + line +
                     "\", has no line end, so it may be the front of a name cut off by a failed "
                     "write. Open the log in a text editor, finish or delete that line and end "
                     "it with Enter");
        }
    }
    File = std::move(file);
}

void TSentLog::AppendSentLog(const std::string& name) {
    if (!File)
        Fail("Cannot write to", Path, EBADF);
    int error = 0;
    if (FragmentAt >= 0) {
        // Never glue a name onto the cut-off text of the failed write.
        if ((error = File->CutBack(FragmentAt)) != 0)
            Fail("Cannot write to", Path,
                 "it still ends in the cut-off text \"" + TailFrom(*File, FragmentAt) +
                     "\" of a failed write, which cannot be removed (" + std::strerror(error) +
                     ")");
        FragmentAt = -1;
    }
    int64_t before = 0;
    if ((error = File->Length(before)) != 0)
        Fail("Cannot write to", Path, error);
    error = File->Append(name + "\r\n");
    if (error == 0)
        return;
    int64_t after = -1;
    if (File->Length(after) == 0 && after == before)
        Fail("Cannot write to", Path, error); // nothing got in
    // No cut-off name may stay behind to be glued to the next one.
    const int cutError = File->CutBack(before);
    if (cutError == 0)
        Fail("Cannot write to", Path, error);
    FragmentAt = before;
    // One at a time: strerror may hand out one buffer for both.
    const std::string writeReason = std::strerror(error);
    const std::string cutReason = std::strerror(cutError);
    Fail("Cannot write to", Path,
         writeReason + ". The part of the line that got in, \"" + TailFrom(*File, before) +
             "\", could not be cut off again (" + cutReason +
             "): open the log in a text editor and delete that last, unfinished line");
}

void TSentLog::CloseSentLog() {
    if (!File)
        return;
    const std::unique_ptr<ISentLogFile> file = std::move(File);
    if (const int error = file->Close())
        Fail("Cannot write to", Path, error);
}
