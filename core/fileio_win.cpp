#include "core/fileio.h"

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/systemerror.h"

std::FILE* OpenFile(const std::string& path, const char* mode) {
    // The mode is ASCII ("rb", "ab"), the same in every code page.
    return _wfopen(WidePath(path).c_str(), WidePath(mode).c_str());
}

namespace {

bool WriteAll(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a 32-bit count, so large contents go in pieces of at most 1 GiB: 2.5 GiB
        // needs at least three calls. A call that writes nothing ends the loop, which would
        // otherwise spin.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

[[noreturn]] void Fail(const std::string& path, DWORD error) {
    throw std::runtime_error("Unable to write to " + PathAsText(path) + ": " +
                             SystemErrorText(error));
}

// Where a link (or another reparse point) at `path` leads, as an open
// follows it: the file to replace, so that the link stays and its target
// gets the bytes. Anything else is its own target.
std::wstring FinalTarget(const std::string& path) {
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return wide;
    const HANDLE file =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(path, GetLastError()); // a link to nothing: never replaced by a file
    std::wstring target(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n >= target.size()) {
        target.resize(n + 1);
        n = GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (n == 0 || n >= target.size())
        Fail(path, error);
    target.resize(n);
    return target;
}

} // namespace

void ReplaceFileContents(const std::string& path, const std::string& bytes) {
    // Messages name the path the program knows; the work is done on its target.
    const std::wstring target = FinalTarget(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (existed && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        Fail(path, ERROR_ACCESS_DENIED);
    const std::wstring temp = target + L".tmp~";
    // Made afresh, never opened through what has the name already: a
    // leftover or a planted link is deleted first (the link, not its target),
    // and CREATE_NEW fails if the name is taken again in between.
    if (!DeleteFileW(temp.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        Fail(path, GetLastError());
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(path, GetLastError());
    bool ok = WriteAll(file, bytes) && FlushFileBuffers(file);
    DWORD error = ok ? 0 : GetLastError();
    if (!CloseHandle(file) && ok) {
        ok = false;
        error = GetLastError();
    }
    // A hidden or system file stays so.
    const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if (ok && existed && kept && !SetFileAttributesW(temp.c_str(), kept)) {
        ok = false;
        error = GetLastError();
    }
    if (ok && !MoveFileExW(temp.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) {
        DeleteFileW(temp.c_str());
        Fail(path, error);
    }
}

std::FILE* OpenFileToAppend(const std::string& path, std::string& reason) {
    errno = 0;
    std::FILE* file = OpenFile(path, "a+b");
    if (!file) {
        const int error = errno;
        reason = std::strerror(error);
        errno = error;
        return nullptr;
    }
    // A device name (NUL, CON) opens like a file and would swallow names.
    const intptr_t raw = _get_osfhandle(_fileno(file));
    if (raw == -1 || GetFileType(reinterpret_cast<HANDLE>(raw)) != FILE_TYPE_DISK) {
        std::fclose(file);
        reason = NotAFileReason;
        errno = ENODEV;
        return nullptr;
    }
    return file;
}

bool FlushFileToDisk(std::FILE* file) {
    const intptr_t raw = _get_osfhandle(_fileno(file));
    if (raw == -1)
        return false;
    const HANDLE handle = reinterpret_cast<HANDLE>(raw);
    // A device or pipe has nothing to keep on a disk.
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return true;
    // Bytes still in the stdio buffer are not covered; the caller must fflush first.
    return FlushFileBuffers(handle) != 0;
}

int64_t OpenFileLength(std::FILE* file) {
    return _filelengthi64(_fileno(file));
}

bool CutFileBack(std::FILE* file, int64_t length) {
    // A length beyond the present end extends the file with zero bytes.
    return _chsize_s(_fileno(file), length) == 0;
}
