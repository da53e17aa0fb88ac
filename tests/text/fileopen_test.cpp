// The one rule for opening a file to read: a regular file opens with its size,
// whatever letters its name has; anything else is refused at once, with the
// system's error number or as no file.
#include "text/fileopen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

class OpenRegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        Folder = std::filesystem::temp_directory_path() /
                 ("quillane-fileopen-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }
    // A path inside the folder as the program holds it: UTF-8.
    std::string Path(const std::string& utf8Name) const {
        return (Folder / std::filesystem::u8path(utf8Name)).u8string();
    }
    std::filesystem::path Folder;
};

TEST_F(OpenRegularFileTest, ARegularFileOpensWithItsSize) {
    const std::string name =
        "K\xC3\xA4ufe \xD0\x94\xD0\xB0 \xE8\xB3\xBC.xls"; // outside any code page
    std::ofstream(std::filesystem::u8path(Path(name)), std::ios::binary) << "abc";
    const TOpenedFile opened = OpenRegularFile(Path(name));
    ASSERT_NE(opened.File, nullptr) << opened.Error;
    EXPECT_EQ(opened.Size, 3u);
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof(bytes), opened.File), 3u);
    EXPECT_EQ(std::string(bytes), "abc");
    std::fclose(opened.File);
}

TEST_F(OpenRegularFileTest, WhatIsNoRegularFileIsRefused) {
    TOpenedFile opened = OpenRegularFile(Path("missing.xls"));
    EXPECT_EQ(opened.File, nullptr);
    EXPECT_EQ(opened.Error, ENOENT);
    EXPECT_FALSE(opened.NotAFile);

    // Windows gives "Permission denied" for a folder.
    opened = OpenRegularFile(Folder.u8string());
    EXPECT_EQ(opened.File, nullptr);
#if defined(_WIN32)
    EXPECT_EQ(opened.Error, EACCES);
    const std::string devices[] = {"NUL", Path("nul.txt"), "\\\\.\\NUL"};
#else
    EXPECT_EQ(opened.Error, EISDIR);
    // A pipe without a writer: a blocking open would wait here for ever.
    ASSERT_EQ(mkfifo(Path("pipe.xls").c_str(), 0600), 0);
    const std::string devices[] = {Path("pipe.xls"), "/dev/null", "/dev/zero"};
#endif
    EXPECT_FALSE(opened.NotAFile);
    for (const std::string& device : devices) {
        opened = OpenRegularFile(device);
        EXPECT_EQ(opened.File, nullptr) << device;
        EXPECT_TRUE(opened.NotAFile) << device;
    }
}

} // namespace
