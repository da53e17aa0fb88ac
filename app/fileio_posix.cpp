#include "app/fileio.h"

#include <sys/stat.h>
#include <unistd.h>

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
    struct stat st {};
    mode_t mode = 0644;
    const bool existed = stat(path.c_str(), &st) == 0;
    if (existed) {
        // A read-only file stays refused, though renaming over it would work.
        if (access(path.c_str(), W_OK) != 0)
            return false;
        mode = st.st_mode & 07777;
    }
    const std::string temp = path + ".tmp~";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok && existed)
        ok = chmod(temp.c_str(), mode) == 0;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool FlushFileToDisk(std::FILE* file) {
    // A device or pipe has nothing to keep on a disk (and refuses fsync).
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && !S_ISREG(st.st_mode))
        return true;
    return fsync(fileno(file)) == 0;
}
