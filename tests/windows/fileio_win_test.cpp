// Replacing the settings file and flushing the log on Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "core/fileio.h"
#include "support/tempdir.h"

namespace {

// Gives INVALID_FILE_ATTRIBUTES for a path that does not exist, so the tests below use it both to
// read flags and to show that no temporary file is left.
DWORD Attributes(const std::string& path) {
    return GetFileAttributesA(path.c_str());
}

TEST(WinFileIo, ReplacesInOneStepAndLeavesNothingBeside) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    ASSERT_TRUE(ReplaceFileContents(path, "[Main]\r\n")); // a new file
    EXPECT_EQ(ReadFile(path), "[Main]\r\n");
    ASSERT_TRUE(ReplaceFileContents(path, "[Main]\r\nUpdates=no\r\n"));
    EXPECT_EQ(ReadFile(path), "[Main]\r\nUpdates=no\r\n");
    EXPECT_EQ(Attributes(path + ".tmp~"), INVALID_FILE_ATTRIBUTES);

    // A hidden file stays hidden.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(ReplaceFileContents(path, "x"));
    EXPECT_TRUE(Attributes(path) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(ReadFile(path), "x");
}

TEST(WinFileIo, ARefusedReplacementLeavesTheFileAlone) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    WriteFile(path, "old");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(ReplaceFileContents(path, "new"));
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Attributes(path + ".tmp~"), INVALID_FILE_ATTRIBUTES);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);

    // A folder in the way, or a folder that does not exist.
    EXPECT_FALSE(ReplaceFileContents(dir.Folder() + "missing/q.ini", "new"));
    CreateDirectoryA(dir.File("sub").c_str(), nullptr);
    EXPECT_FALSE(ReplaceFileContents(dir.File("sub"), "new"));
}

TEST(WinFileIo, FlushesFilesAndAcceptsDevices) {
    TTempDir dir;
    // Binary mode keeps "\r\n" as written; text mode would turn it into "\r\r\n" and the
    // comparison below would fail.
    std::FILE* f = std::fopen(dir.File("log.txt").c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("Ava Sample\r\n", f);
    std::fflush(f);
    EXPECT_TRUE(FlushFileToDisk(f));
    std::fclose(f);
    EXPECT_EQ(ReadFile(dir.File("log.txt")), "Ava Sample\r\n");

    // NUL has no disk behind it, yet the flush must still report success.
    std::FILE* device = std::fopen("NUL", "wb");
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(FlushFileToDisk(device));
    std::fclose(device);
}

} // namespace
