// quillane and quillane-batches answer --help, --version, --paths and unknown
// options as programs, with no display at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

#include "support/tempdir.h"

namespace {

struct TRun {
    int Status;
    std::string Out, Err;
};

// No display and no Qt platform: anything that created the application
// object would fail here.
TRun RunCommand(const TTempDir& dir, const std::string& command, const std::string& env = "") {
    const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
    const std::string line = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + env + " " +
                             command + " >" + out + " 2>" + err + " </dev/null";
    const int raw = std::system(line.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

TEST(ProgramOptionsTest, HelpVersionAndUsageErrors) {
    TTempDir dir;
    const std::string q = QUILLANE, b = QUILLANE_BATCHES;
    struct TCase {
        std::string Command;
        int Status;
        std::string OutStart; // stdout begins with this
        std::string Err;      // stderr exactly
    };
    const TCase cases[] = {
        {q + " --help", 0, "Usage: quillane [autorun] [autoclose]\n", ""},
        {q + " -h autorun", 0, "Usage: quillane", ""},
        {q + " --version", 0, "quillane " QUILLANE_VERSION "\n", ""},
        {q + " -autorun", 2, "",
         "quillane: unknown option '-autorun'\nTry 'quillane --help' for more information.\n"},
        {q + " autorun --bogus --help", 2, "",
         "quillane: unknown option '--bogus'\nTry 'quillane --help' for more information.\n"},
        {b + " --help", 0, "usage: quillane-batches FILE [--log PATH] [--batch-size N]\n", ""},
        {b + " --version", 0, "quillane-batches " QUILLANE_VERSION "\n", ""},
        {b + " a.xls --bogus", 2, "",
         "quillane-batches: unknown option '--bogus'\n"
         "usage: quillane-batches FILE [--log PATH] [--batch-size N]\n"
         "Try 'quillane-batches --help' for more information.\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        const TRun r = RunCommand(dir, c.Command);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Out.substr(0, c.OutStart.size()), c.OutStart) << r.Out;
        if (c.OutStart.empty()) {
            EXPECT_EQ(r.Out, "");
        }
        EXPECT_EQ(r.Err, c.Err);
    }
}

TEST(ProgramOptionsTest, PathsOfAPortableCopy) {
    TTempDir dir;
    const std::string program = dir.File("quillane");
    std::filesystem::copy_file(QUILLANE, program);
    TRun r = RunCommand(dir, program + " --paths");
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "settings: " + dir.File("quillane.ini") +
                         "\nlog: " + dir.File("dispatchlog.txt") + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("quillane.ini"))) << "--paths writes nothing";
}

// The program of the build tree (as scripts/run starts it) keeps its files
// in the user's folders, where deleting build/ cannot take them.
TEST(ProgramOptionsTest, PathsOfTheBuildTreesProgramAreTheUsersFolders) {
    TTempDir home;
    ASSERT_TRUE(
        std::filesystem::exists(std::filesystem::path(QUILLANE).parent_path() / "CMakeCache.txt"));
    const TRun r = RunCommand(home, std::string(QUILLANE) + " --paths",
                              "-u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME=" + home.Path.string());
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "settings: " + home.File(".config/quillane/quillane.ini") +
                         "\nlog: " + home.File(".local/share/quillane/dispatchlog.txt") + "\n");
}

TEST(ProgramOptionsTest, BothProgramsUseTheUsersFoldersAlike) {
    // Both programs in a folder the user cannot write to decide alike: they
    // read the same settings and the same log in the user's folders.
    TTempDir dir, home;
    const std::string program = dir.File("quillane");
    std::filesystem::copy_file(QUILLANE, program);
    std::filesystem::copy_file(QUILLANE_BATCHES, dir.File("quillane-batches"));
    std::filesystem::permissions(dir.Path, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_exec);
    if (access(dir.Folder().c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user may write into read-only folders (root)";
    const std::string env = "-u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME=" + home.Path.string();
    TRun r = RunCommand(home, program + " --paths", env);
    EXPECT_EQ(r.Status, 0) << r.Err;
    const std::string ini = home.File(".config/quillane/quillane.ini");
    const std::string log = home.File(".local/share/quillane/dispatchlog.txt");
    EXPECT_EQ(r.Out, "settings: " + ini + "\nlog: " + log + "\n");
    EXPECT_FALSE(std::filesystem::exists(home.File(".config"))) << "--paths makes no folder";

    std::filesystem::create_directories(home.File(".config/quillane"));
    std::filesystem::create_directories(home.File(".local/share/quillane"));
    WriteFile(ini, "[Spreadsheet]\r\nBatch Size=7\r\n");
    WriteFile(log, "Ava Sample\r\n");
    r = RunCommand(home, dir.File("quillane-batches") + " " + SPREADSHEET_FIXTURES "/twenty.xls",
                   env);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("\n1 previously sent invites found.\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find(" batches of 7 names created.\n"), std::string::npos) << r.Out;
}

} // namespace
