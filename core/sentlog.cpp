#include "core/sentlog.h"

#include <stdexcept>

#include "core/fileio.h"

std::string SentLogPathIn(const std::string& folderWithSeparator) {
    return folderWithSeparator + "dispatchlog.txt";
}

TSentLog::~TSentLog() {
    if (File)
        std::fclose(File);
}

bool TSentLog::OpenSentLog(const std::string& path) {
    if (File)
        CloseSentLog();
    // Binary mode: the line ends are CR LF on every platform.
    File = OpenFile(path, "ab");
    Path = path;
    return File != nullptr;
}

bool TSentLog::AppendSentLog(const std::string& name) {
    if (!File)
        return false;
    const std::string line = name + "\r\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), File) == line.size();
    const bool flushed = std::fflush(File) == 0;
    if (!written || !flushed)
        std::clearerr(File);
    return written && flushed;
}

void TSentLog::CloseSentLog() {
    if (!File)
        return;
    std::FILE* f = File;
    File = nullptr;
    // Through to the disk once per writer, not per name: a long import stays quick.
    const bool synced = std::fflush(f) == 0 && FlushFileToDisk(f);
    if (std::fclose(f) != 0 || !synced)
        throw std::runtime_error("I/O error writing " + Path);
}
