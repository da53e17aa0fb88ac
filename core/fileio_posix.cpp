#include "core/fileio.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "core/filelocations.h"

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    throw std::runtime_error("Unable to write to " + PathAsText(path) + ": " +
                             std::strerror(error));
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// So the rename itself survives a power loss; nothing to report if it fails.
void SyncFolderOf(const std::string& path) {
    std::string folder = FolderOf(path);
    if (folder.empty())
        folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Where a link at `path` leads, link after link, as an open would follow it:
// the file to replace, so that the link stays and its target gets the bytes.
// A path that is no link is its own target.
std::string FinalTarget(const std::string& path) {
    std::string target = path;
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return target;
        if (hop == 40) // as the system counts a loop
            Fail(path, ELOOP);
        std::string next(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), next.data(), next.size());
        if (n < 0)
            Fail(path, errno);
        if (static_cast<size_t>(n) >= next.size())
            Fail(path, ENAMETOOLONG); // the link changed while it was read
        next.resize(static_cast<size_t>(n));
        target = next.empty() || next[0] == '/' ? next : FolderOf(target) + next;
    }
}

} // namespace

void ReplaceFileContents(const std::string& path, const std::string& bytes) {
    // Messages name the path the program knows; the work is done on its target.
    const std::string target = FinalTarget(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // A read-only file stays refused, though renaming over it would work.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        Fail(path, errno);
    const std::string temp = target + ".tmp~";
    // The new file is made afresh, never opened through whatever has the name
    // already: a crash's leftover or a link planted to another file is
    // removed first (a folder there is refused), and a name taken again in
    // between makes the create fail instead of being followed.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
        Fail(path, errno);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        Fail(path, errno);
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (ok && exists && ::fchmod(fd, st.st_mode & 07777) != 0) {
        ok = false;
        error = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        std::remove(temp.c_str());
        Fail(path, error);
    }
    SyncFolderOf(target);
}

std::FILE* OpenFileToAppend(const std::string& path, std::string& reason) {
    // Non-blocking, so a FIFO opens at once instead of waiting; it is refused
    // just below, as is /dev/null behind a link, which would swallow names.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    struct stat st {};
    int error = fd < 0 ? errno : ::fstat(fd, &st) != 0 ? errno : 0;
    if (!error && !S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    if (error) {
        if (fd >= 0)
            ::close(fd);
        reason = error == ENODEV ? NotAFileReason : std::strerror(error);
        errno = error;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "a+b");
    if (!file) {
        error = errno;
        ::close(fd);
        reason = std::strerror(error);
        errno = error;
    }
    return file;
}

bool FlushFileToDisk(std::FILE* file) {
    // A device or pipe has nothing to keep on a disk (and refuses fsync).
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && !S_ISREG(st.st_mode))
        return true;
    return fsync(fileno(file)) == 0;
}

int64_t OpenFileLength(std::FILE* file) {
    struct stat st {};
    if (fstat(fileno(file), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool CutFileBack(std::FILE* file, int64_t length) {
    return ftruncate(fileno(file), static_cast<off_t>(length)) == 0;
}
