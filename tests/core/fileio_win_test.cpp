// Replacing the settings file and flushing the log on Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "core/filebytes.h"
#include "core/fileio.h"
#include "support/tempdir.h"

namespace {

DWORD Attributes(const std::string& path) {
    return GetFileAttributesA(path.c_str());
}

TEST(WinFileIo, ReplacesInOneStepAndLeavesNothingBeside) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    ASSERT_NO_THROW(ReplaceFileContents(path, "[Main]\r\n")); // a new file
    EXPECT_EQ(ReadFile(path), "[Main]\r\n");
    ASSERT_NO_THROW(ReplaceFileContents(path, "[Main]\r\nUpdates=no\r\n"));
    EXPECT_EQ(ReadFile(path), "[Main]\r\nUpdates=no\r\n");
    EXPECT_EQ(Attributes(path + ".tmp~"), INVALID_FILE_ATTRIBUTES);

    // A hidden file stays hidden.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_NO_THROW(ReplaceFileContents(path, "x"));
    EXPECT_TRUE(Attributes(path) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(ReadFile(path), "x");
}

TEST(WinFileIo, ARefusedReplacementLeavesTheFileAlone) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    WriteFile(path, "old");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        ReplaceFileContents(path, "new");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Unable to write to " + path + ": ", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Attributes(path + ".tmp~"), INVALID_FILE_ATTRIBUTES);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);

    // A folder in the way, or a folder that does not exist.
    EXPECT_THROW(ReplaceFileContents(dir.Folder() + "missing/q.ini", "new"), std::runtime_error);
    CreateDirectoryA(dir.File("sub").c_str(), nullptr);
    EXPECT_THROW(ReplaceFileContents(dir.File("sub"), "new"), std::runtime_error);
}

TEST(WinFileIo, FlushesFilesAndAcceptsDevices) {
    TTempDir dir;
    std::FILE* f = std::fopen(dir.File("log.txt").c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("Ava Sample\r\n", f);
    std::fflush(f);
    EXPECT_TRUE(FlushFileToDisk(f));
    std::fclose(f);
    EXPECT_EQ(ReadFile(dir.File("log.txt")), "Ava Sample\r\n");

    std::FILE* device = std::fopen("NUL", "wb");
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(FlushFileToDisk(device));
    std::fclose(device);
}

// What has the temporary file's name is removed, and the new file made
// afresh (a planted link is not tried here: Wine's links do not resolve).
TEST(WinFileIo, TheNewFileIsMadeAfreshWhereALeftoverWas) {
    TTempDir dir;
    const std::string path = dir.File("q.ini"), temp = path + ".tmp~";
    WriteFile(path, "old");
    WriteFile(temp, "[Half"); // a crash's leftover
    ASSERT_NO_THROW(ReplaceFileContents(path, "new"));
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(Attributes(temp), INVALID_FILE_ATTRIBUTES);
}

TEST(WinFileIo, DevicesAreNotReadAsFiles) {
    for (const char* device : {"NUL", "nul.txt"}) {
        try {
            ReadWholeFile(device, 1 << 20);
            ADD_FAILURE() << device << " was read";
        } catch (const EFileError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Cannot open file \"") + device +
                                                 "\". Not a file but a device or a pipe");
        }
    }
}

} // namespace
