// The run lock of a POSIX session: flock() on a file in the user's runtime
// folder. The kernel drops the lock with the last descriptor, so a run that
// is killed leaves no lock behind.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    throw std::runtime_error(
        "Cannot make the lock \"" + path +
        "\" that keeps two Quillane runs from typing at once: " + std::strerror(error));
}

// $XDG_RUNTIME_DIR, the user's own folder for such files. Without it, a
// folder of ours in the temporary folder, used only when it is ours alone:
// another user could otherwise hold the lock, or plant a link in its place.
std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return runtime;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/quillane-" +
                               std::to_string(static_cast<unsigned long>(::getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        Fail(folder, errno);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        Fail(folder, errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        Fail(folder, EPERM);
    return folder;
}

class TFlockRunLock : public IRunLock {
public:
    ~TFlockRunLock() override { Unlock(); }
    bool TryLock() override {
        if (Fd >= 0)
            return true;
        const std::string path = LockFolder() + "/quillane.lock";
        // Close-on-exec: a browser started from the program must not keep it.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            Fail(path, errno);
        int result;
        do
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        if (result != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return false;
            Fail(path, error);
        }
        Fd = fd;
        return true;
    }
    void Unlock() override {
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
    }

private:
    int Fd = -1;
};

} // namespace

std::unique_ptr<IRunLock> CreateSessionRunLock() {
    return std::make_unique<TFlockRunLock>();
}
