#include "text/fileopen.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TOpenedFile OpenRegularFile(const std::string& path) {
    TOpenedFile opened;
    // Non-blocking, so a FIFO opens at once instead of waiting for a writer;
    // it is refused just below. Links are followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    int error = fd < 0 ? errno : ::fstat(fd, &st) != 0 ? errno : 0;
    if (!error && S_ISDIR(st.st_mode))
        error = EISDIR;
    if (error || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        opened.Error = error;
        opened.NotAFile = !error;
        return opened;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    opened.File = ::fdopen(fd, "rb");
    if (!opened.File) {
        opened.Error = errno;
        ::close(fd);
        return opened;
    }
    opened.Size = static_cast<uint64_t>(st.st_size);
    return opened;
}
