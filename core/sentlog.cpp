#include "core/sentlog.h"

#include <cerrno>
#include <cstring>

#include "core/filebytes.h"
#include "core/fileio.h"

std::string SentLogPathIn(const std::string& folderWithSeparator) {
    return folderWithSeparator + "dispatchlog.txt";
}

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    const std::string reason = std::strerror(error);
    throw EFileError(what + " the names log \"" + PathAsText(path) + "\": " + reason, reason, error == ENOENT);
}

} // namespace

TSentLog::~TSentLog() {
    if (File)
        std::fclose(File);
}

void TSentLog::OpenSentLog(const std::string& path) {
    if (File)
        CloseSentLog();
    Path = path;
    // Binary mode: the line ends are CR LF on every platform. Readable too, to
    // see how the last line ends; writes still always go to the end.
    File = OpenFile(path, "a+b");
    if (!File)
        Fail("Cannot open", path, errno);
    // Unbuffered: each line reaches the file in one write, or is cut back whole.
    std::setvbuf(File, nullptr, _IONBF, 0);
    LineEndMissing = false;
    const int64_t length = OpenFileLength(File);
    if (length < 0) {
        const int error = errno;
        std::fclose(File);
        File = nullptr;
        Fail("Cannot open", path, error);
    }
    if (length > 0 && std::fseek(File, -1, SEEK_END) == 0)
        LineEndMissing = std::fgetc(File) != '\n';
}

void TSentLog::AppendSentLog(const std::string& name) {
    if (!File)
        Fail("Cannot write to", Path, EBADF);
    const int64_t before = OpenFileLength(File);
    if (before < 0)
        Fail("Cannot write to", Path, errno);
    const std::string line = (LineEndMissing ? "\r\n" : "") + name + "\r\n";
    // A seek between reading and writing, as the C library requires.
    std::fseek(File, 0, SEEK_END);
    errno = 0;
    const bool written =
        std::fwrite(line.data(), 1, line.size(), File) == line.size() && std::fflush(File) == 0;
    if (written) {
        LineEndMissing = false;
        return;
    }
    const int error = errno != 0 ? errno : EIO;
    std::clearerr(File);
    // No cut-off name may stay behind to be glued to the next one.
    CutFileBack(File, before);
    Fail("Cannot write to", Path, error);
}

void TSentLog::CloseSentLog() {
    if (!File)
        return;
    std::FILE* f = File;
    File = nullptr;
    // Through to the disk once per writer, not per name: a long import stays quick.
    errno = 0;
    const bool synced = std::fflush(f) == 0 && FlushFileToDisk(f);
    int error = errno;
    const bool closed = std::fclose(f) == 0;
    if (synced && closed)
        return;
    if (synced)
        error = errno;
    Fail("Cannot write to", Path, error != 0 ? error : EIO);
}
