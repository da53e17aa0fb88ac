#include "text/fileopen.h"

#include "text/pathtext.h"

#include <windows.h>

#include <io.h>

#include <cerrno>

TOpenedFile OpenRegularFile(const std::string& path) {
    TOpenedFile opened;
    errno = 0;
    std::FILE* file = _wfopen(WidePath(path).c_str(), L"rb");
    if (!file) {
        opened.Error = errno;
        return opened;
    }
    // A device name (NUL, CON, COM1, \\.\ paths) or a pipe opens like a
    // file; a disk volume is of the disk type, but has no file size.
    const intptr_t raw = _get_osfhandle(_fileno(file));
    const HANDLE handle = reinterpret_cast<HANDLE>(raw);
    LARGE_INTEGER length{};
    if (raw == -1 || GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length)) {
        std::fclose(file);
        opened.NotAFile = true;
        return opened;
    }
    opened.File = file;
    opened.Size = static_cast<uint64_t>(length.QuadPart);
    return opened;
}
