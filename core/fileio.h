// The few file operations whose safe form differs between POSIX and Windows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "text/fileopen.h"
#include "text/pathtext.h"

// Replaces the whole file at `path` with `bytes` in one step: the bytes are
// written beside it and flushed to the disk, then take the file's place, so a
// crash leaves either the old file or the new one. An existing file keeps its
// permissions, and a read-only one is refused. A link is followed: its
// target is replaced (in the target's folder), and the link stays. Throws std::runtime_error
// "Unable to write to PATH: REASON" when the file could not be replaced; it is
// then unchanged.
void ReplaceFileContents(const std::string& path, const std::string& bytes);

// Opens `path` (UTF-8, see text/pathtext.h) as std::fopen does.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Pushes what was written to `file` through to the disk (after fflush), so a
// power cut keeps it. False when the system reports a failure.
bool FlushFileToDisk(std::FILE* file);

// The open file's length in bytes; -1 (with errno set) when the system cannot tell.
int64_t OpenFileLength(std::FILE* file);

// Cuts the open file back to `length` bytes, undoing a write that failed part
// way. False when the system refuses.
bool CutFileBack(std::FILE* file, int64_t length);

// Opens `path` for reading when it is a regular file (links are followed): a
// device, a pipe or a folder is refused, and the open never waits for a
// pipe's writer (text/fileopen.h's rule, which the reader shares). On failure
// returns null with `reason` set to the system's text ("Permission denied")
// and `missing` when the path does not exist. `size` receives the file's size
// in bytes as the open found it.
std::FILE* OpenFileToRead(const std::string& path, uint64_t& size, std::string& reason,
                          bool& missing);

// Opens `path` for appending and reading, creating it empty when missing,
// when it is a regular file (links are followed): a device, a pipe or a
// folder is refused with NotAFileReason (or the system's reason), and the
// open never waits for a pipe's reader. On failure returns null with
// `reason` set and errno holding the system's error number.
std::FILE* OpenFileToAppend(const std::string& path, std::string& reason);

// The reason OpenFileToRead gives for a device, a pipe or a socket.
inline constexpr const char* NotAFileReason = kNotAFileReason;
