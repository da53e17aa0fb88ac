#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "core/fileio.h"
#include "core/inifile.h"
#include "support/filesizelimit.h"
#include "support/tempdir.h"

namespace {

#if !defined(_WIN32)
// The error UpdateFile throws; the cases that use it need POSIX permissions.
std::string UpdateFileError(TIniFile& ini) {
    try {
        ini.UpdateFile();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}
#endif

TEST(IniFile, ReadsWithoutRegardToCaseOrBlanks) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    WriteFile(path, "; comment\r\n[ macro ]\r\n  SEARCH delay =  7  \r\nSound Name= Ta Da \r\n"
                    "[Other]\r\nSearch Delay=1\r\n");
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("Macro", "Search Delay", 4), 7);
    EXPECT_EQ(ini.ReadString("MACRO", "sound name", "x"), "Ta Da");
    EXPECT_EQ(ini.ReadString("Macro", "Missing", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadString("Nowhere", "Search Delay", "d"), "d");
    EXPECT_EQ(TIniFile(dir.File("absent.ini")).ReadString("Macro", "Search Delay", "d"), "d");
}

TEST(IniFile, ReadsValuesUpTo2047Characters) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    WriteFile(path, "[S]\nK=" + std::string(3000, 'x') + "\n");
    EXPECT_EQ(TIniFile(path).ReadString("S", "K", "").size(), 2047u);
}

TEST(IniFile, ParsesIntegersLikeTheSettingsFileStoresThem) {
    const std::pair<std::string, std::pair<bool, int>> cases[] = {
        {"10", {true, 10}},
        {" -3 ", {true, -3}},
        {"0x0A", {true, 10}},
        {"0X1f", {true, 31}},
        {"$10", {true, 16}},
        {"0x", {false, 0}},
        {"$", {false, 0}},
        {"four", {false, 0}},
        {"4s", {false, 0}},
        {"", {false, 0}},
        {"2147483647", {true, 2147483647}},
        {"2147483648", {false, 0}},
        {"-2147483648", {true, -2147483647 - 1}},
        {"$FFFFFFFF", {true, -1}},
        {"0x100000000", {false, 0}},
    };
    for (const auto& [text, expected] : cases) {
        int value = 0;
        const bool ok = ParseIniInteger(text, value);
        EXPECT_EQ(ok, expected.first) << text;
        if (ok) {
            EXPECT_EQ(value, expected.second) << text;
        }
    }
}

TEST(IniFile, WritesInPlaceAddsAtSectionEndAndKeepsEveryOtherLine) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    const std::string original = "; keep me\r\n"
                                 "[Main]\r\n"
                                 "Updates = no\r\n"
                                 "Update URL=https://updates.example/\r\n"
                                 "\r\n"
                                 "[Macro]\r\n"
                                 "Unknown Key=stays\r\n"
                                 "\r\n";
    WriteFile(path, original);
    TIniFile ini(path);
    ini.WriteString("main", "UPDATES", "yes");          // in place, where it stands
    ini.WriteString("Macro", "Search Delay", "4");      // end of its section, before the blank
    ini.WriteString("Spreadsheet", "Batch Size", "20"); // a new section at the end
    EXPECT_EQ(ReadFile(path), original) << "nothing reaches the file before UpdateFile";
    EXPECT_EQ(ini.ReadString("Macro", "Search Delay", ""), "4") << "reads see the writes";
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path), "; keep me\r\n"
                              "[Main]\r\n"
                              "UPDATES=yes\r\n"
                              "Update URL=https://updates.example/\r\n"
                              "\r\n"
                              "[Macro]\r\n"
                              "Unknown Key=stays\r\n"
                              "Search Delay=4\r\n"
                              "\r\n"
                              "[Spreadsheet]\r\n"
                              "Batch Size=20\r\n");
}

TEST(IniFile, ANewFileGetsSectionsInTheOrderWritten) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    TIniFile ini(path);
    ini.WriteString("Main", "Updates", "yes");
    ini.WriteString("Macro", "Play Sound", "no");
    ini.WriteString("Main", "User Agreement", "accepted");
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path),
              "[Main]\r\nUpdates=yes\r\nUser Agreement=accepted\r\n[Macro]\r\nPlay Sound=no\r\n");
}

TEST(IniFile, KeepsTheLineEndsOfAFileWithoutCarriageReturnsOrFinalLineEnd) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    WriteFile(path, "[A]\nx=1");
    TIniFile ini(path);
    ini.WriteString("A", "y", "2");
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path), "[A]\nx=1\ny=2\n");
}

TEST(IniFile, ARefusedWriteRaisesAndLeavesNoTemporaryFile) {
    TTempDir dir;
    const std::string path = dir.File("no-such-folder/q.ini");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadError(), std::nullopt) << "a missing folder means a missing file";
    ini.WriteString("Main", "Updates", "yes");
    try {
        ini.UpdateFile();
        FAIL() << "expected a refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to write to " + path + ": No such file or directory");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path));
}

TEST(IniFile, TheReplacedFileKeepsItsPermissions) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    WriteFile(path, "[A]\r\n");
    std::filesystem::permissions(path, std::filesystem::perms(0600));
    TIniFile ini(path);
    ini.WriteString("A", "k", "v");
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path), "[A]\r\nk=v\r\n");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0600));
}

// The system's reasons, file-size limits and permissions below are POSIX
// ones; the Windows replacement is tested in fileio_win_test.cpp.
#if !defined(_WIN32)
TEST(IniFile, TheNewFileIsMadeAfreshNeverThroughWhatHasItsName) {
    namespace fs = std::filesystem;
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    const std::string temp = path + ".tmp~";
    const std::string victim = dir.File("victim"), elsewhere = dir.File("elsewhere");
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a link to another file", [&] { fs::create_symlink(victim, temp); }},
        {"a link to nothing yet", [&] { fs::create_symlink(elsewhere, temp); }},
        {"a crash's leftover", [&] { WriteFile(temp, "[Half"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, "[A]\r\n");
        fs::permissions(path, fs::perms(0644));
        WriteFile(victim, "keep me");
        fs::permissions(victim, fs::perms(0600));
        c.plant();
        TIniFile ini(path);
        ini.WriteString("A", "k", "v");
        ini.UpdateFile();
        EXPECT_EQ(ReadFile(path), "[A]\r\nk=v\r\n");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(ReadFile(victim), "keep me");
        EXPECT_EQ(fs::status(victim).permissions() & fs::perms::all, fs::perms(0600));
        EXPECT_FALSE(fs::exists(elsewhere));
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    }
}

TEST(IniFile, ALinkedFileIsWrittenThroughItsLinkWhichStays) {
    // A settings file kept elsewhere (a synced folder) and linked: the
    // target gets the new text, the link is left as the user made it.
    namespace fs = std::filesystem;
    TTempDir dir;
    fs::create_directory(dir.File("real"));
    fs::create_directory(dir.File("app"));
    const std::string target = dir.File("real/q.ini"), link = dir.File("app/q.ini");
    const struct {
        const char* what;
        std::function<void()> make;
        bool targetExists;
    } cases[] = {
        {"an absolute link", [&] { fs::create_symlink(target, link); }, true},
        {"a relative link", [&] { fs::create_symlink("../real/q.ini", link); }, true},
        {"a link to a link",
         [&] {
             fs::create_symlink(target, dir.File("real/middle.ini"));
             fs::create_symlink("../real/middle.ini", link);
         },
         true},
        {"a link to a file not made yet", [&] { fs::create_symlink(target, link); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(link);
        fs::remove(target);
        fs::remove(dir.File("real/middle.ini"));
        if (c.targetExists) {
            WriteFile(target, "[A]\r\nold=1\r\n");
            fs::permissions(target, fs::perms(0640));
        }
        c.make();
        const fs::path linkText = fs::read_symlink(link);
        TIniFile ini(link);
        ini.WriteString("A", "k", "v");
        ini.UpdateFile();
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), linkText);
        EXPECT_EQ(ReadFile(target), c.targetExists ? "[A]\r\nold=1\r\nk=v\r\n" : "[A]\r\nk=v\r\n");
        if (c.targetExists) {
            EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
        }
        for (const char* folder : {"app", "real"})
            for (const auto& entry : fs::directory_iterator(dir.File(folder)))
                EXPECT_EQ(entry.path().string().find(".tmp~"), std::string::npos) << entry.path();
    }

    // Links in a loop lead nowhere: refused, nothing written.
    fs::remove(link);
    fs::create_symlink("q.ini", link);
    try {
        ReplaceFileContents(link, "[A]\r\n");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to write to " + link + ": " + std::strerror(ELOOP));
    }
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(IniFile, AFolderInPlaceOfTheFileIsNoMissingFileAndIsNeverReplaced) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    std::filesystem::create_directory(path);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadError(), "Is a directory");
    EXPECT_EQ(ini.ReadString("Main", "Updates", "d"), "d");
    ini.WriteString("Main", "Updates", "yes");
    EXPECT_EQ(UpdateFileError(ini),
              "Unable to write to " + path +
                  ": the file could not be read (Is a directory), so it is left as it is");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 1);
}

TEST(IniFile, AFailedReplacementLeavesTheFileAsItWas) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    const std::string original = "[Main]\r\nUpdates=no\r\n; mine\r\n";
    const std::string temp = path + ".tmp~";

    // Refused before anything is written: the name beside the file is taken.
    WriteFile(path, original);
    std::filesystem::create_directory(temp);
    {
        TIniFile ini(path);
        ini.WriteString("Main", "Updates", "yes");
        EXPECT_EQ(UpdateFileError(ini), "Unable to write to " + path + ": Is a directory");
    }
    EXPECT_EQ(ReadFile(path), original);
    std::filesystem::remove(temp);

    // Cut off part-way through the new text.
    TIniFile ini(path);
    ini.WriteString("Main", "Updates", "yes");
    ini.WriteString("Macro", "Sound Name", std::string(200, 'x'));
    std::string error;
    {
        const TFileSizeLimit limit(64);
        error = UpdateFileError(ini);
    }
    EXPECT_EQ(error, "Unable to write to " + path + ": File too large");
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_FALSE(std::filesystem::exists(temp));

    // The same object succeeds once the limit is gone.
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path), "[Main]\r\nUpdates=yes\r\n; mine\r\n[Macro]\r\nSound Name=" +
                                  std::string(200, 'x') + "\r\n");
}

// Run as an ordinary user by its own test entry (see CMakeLists.txt): root
// may read any file.
TEST(IniFileUnprivileged, AnUnreadableFileIsReportedAndNeverReplaced) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file; the unprivileged test entry runs this";
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    const std::string original = "[Main]\r\nUser Agreement=accepted\r\n[Mine]\r\nx=1\r\n";
    WriteFile(path, original);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write); // write-only
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadError(), "Permission denied");
    EXPECT_EQ(ini.ReadString("Main", "User Agreement", "no"), "no");
    ini.WriteString("Main", "Updates", "yes");
    EXPECT_EQ(UpdateFileError(ini),
              "Unable to write to " + path +
                  ": the file could not be read (Permission denied), so it is left as it is");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(ReadFile(path), original);
}

#endif

} // namespace
