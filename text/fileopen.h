// Opening a file to read it whole, by its UTF-8 path (UTF-16 on Windows, so
// any file name the system allows opens). Only a regular file is opened: a
// device (/dev/zero, or NUL, CON, COM1 and \\.\ names on Windows), a pipe or
// a folder is refused, and the open never waits for a pipe's writer. The
// workbook reader and core both open what they read through here, and each
// words the failure in its own error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// What OpenRegularFile found. On success File is open for reading ("rb"), is
// the caller's to close, and Size is the file's size as the open found it.
// On failure File is null and either NotAFile is set (a device, a pipe or a
// socket) or Error holds the system's error number (errno: ENOENT, EACCES,
// EISDIR for a folder; 0 when the system gave none).
struct TOpenedFile {
    std::FILE* File = nullptr;
    uint64_t Size = 0;
    bool NotAFile = false;
    int Error = 0;
};

TOpenedFile OpenRegularFile(const std::string& path);

// The reason both libraries give for what is no regular file.
inline constexpr const char* kNotAFileReason = "Not a file but a device or a pipe";
