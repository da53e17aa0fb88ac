// Where the settings file and the log live, and the options answered before
// any window exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/commandline.h"
#include "core/filelocations.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

TEST(FileLocationsTest, TheRule) {
    struct TCase {
        const char* What;
        TLocationFacts Facts;
        const char* Settings;
        const char* Log;
        bool Beside;
    };
    auto facts = [](bool writable, bool installed, const char* config = "", const char* data = "",
                    const char* home = "/home/ava") {
        TLocationFacts f;
        f.ProgramPath = "/opt/q/quillane";
        f.FolderWritable = writable;
        f.InstalledFolder = installed;
        f.Home = home;
        f.XdgConfigHome = config;
        f.XdgDataHome = data;
        return f;
    };
    TLocationFacts windows;
    windows.Windows = true;
    windows.ProgramPath = "C:/Program Files/Quillane/Quillane.exe";
    windows.InstalledFolder = true;
    windows.AppData = "C:\\Users\\Ava\\AppData\\Roaming";
    TLocationFacts windowsNoAppData = windows;
    windowsNoAppData.AppData = "";
    TLocationFacts buildTree = facts(true, false);
    buildTree.BuildTree = true;

    const TCase cases[] = {
        {"a writable copy keeps both beside it", facts(true, false), "/opt/q/quillane.ini",
         "/opt/q/dispatchlog.txt", true},
        {"a read-only folder: the XDG defaults", facts(false, false),
         "/home/ava/.config/quillane/quillane.ini",
         "/home/ava/.local/share/quillane/dispatchlog.txt", false},
        {"a build tree, writable as it is, keeps nothing beside it", buildTree,
         "/home/ava/.config/quillane/quillane.ini",
         "/home/ava/.local/share/quillane/dispatchlog.txt", false},
        {"an install folder even when writable (root)", facts(true, true),
         "/home/ava/.config/quillane/quillane.ini",
         "/home/ava/.local/share/quillane/dispatchlog.txt", false},
        {"XDG variables win, a trailing slash is not doubled", facts(false, false, "/cfg/", "/dat"),
         "/cfg/quillane/quillane.ini", "/dat/quillane/dispatchlog.txt", false},
        {"relative XDG variables are ignored", facts(false, false, "cfg", "./dat", "/home/ava/"),
         "/home/ava/.config/quillane/quillane.ini",
         "/home/ava/.local/share/quillane/dispatchlog.txt", false},
        {"no home at all: beside is the only place left", facts(false, false, "", "", ""),
         "/opt/q/quillane.ini", "/opt/q/dispatchlog.txt", true},
        {"half a home never splits the files", facts(false, false, "/cfg", "", ""),
         "/opt/q/quillane.ini", "/opt/q/dispatchlog.txt", true},
        {"Windows: %APPDATA%\\Quillane", windows,
         "C:\\Users\\Ava\\AppData\\Roaming\\Quillane\\quillane.ini",
         "C:\\Users\\Ava\\AppData\\Roaming\\Quillane\\dispatchlog.txt", false},
        {"Windows without %APPDATA%", windowsNoAppData, "C:/Program Files/Quillane/Quillane.ini",
         "C:/Program Files/Quillane/dispatchlog.txt", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TFileLocations files = ChooseFileLocations(c.Facts);
        EXPECT_EQ(files.SettingsFile, c.Settings);
        EXPECT_EQ(files.LogFile, c.Log);
        EXPECT_EQ(files.BesideProgram, c.Beside);
    }
}

// Sets environment variables for one test and puts the old values back.
class TEnvironment {
public:
    void Set(const char* name, const std::string& value) {
        Remember(name);
        setenv(name, value.c_str(), 1);
    }
    void Unset(const char* name) {
        Remember(name);
        unsetenv(name);
    }
    ~TEnvironment() {
        for (const auto& [name, value] : Saved)
            if (value.second)
                setenv(name.c_str(), value.first.c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    void Remember(const char* name) {
        if (Saved.count(name))
            return;
        const char* value = std::getenv(name);
        Saved[name] = {value ? value : "", value != nullptr};
    }
    std::map<std::string, std::pair<std::string, bool>> Saved;
};

TEST(FileLocationsTest, DecidesFromTheFolderAndTheEnvironment) {
    TTempDir dir, home;
    TEnvironment env;
    env.Set("HOME", home.Path.string());
    env.Unset("XDG_CONFIG_HOME");
    env.Unset("XDG_DATA_HOME");

    // A writable folder: beside the program, and the probe leaves nothing behind.
    const std::string program = dir.File("quillane");
    TFileLocations files = DecideFileLocations(program);
    EXPECT_TRUE(files.BesideProgram);
    EXPECT_EQ(files.SettingsFile, dir.File("quillane.ini"));
    EXPECT_EQ(files.LogFile, dir.File("dispatchlog.txt"));
    EXPECT_TRUE(fs::is_empty(dir.Path));

    // Installed where packages put programs: the user's folders, even for root.
    files = DecideFileLocations("/usr/bin/quillane");
    EXPECT_FALSE(files.BesideProgram);
    EXPECT_EQ(files.SettingsFile, home.File(".config/quillane/quillane.ini"));
    EXPECT_EQ(files.LogFile, home.File(".local/share/quillane/dispatchlog.txt"));

    env.Set("XDG_CONFIG_HOME", home.File("c"));
    env.Set("XDG_DATA_HOME", home.File("d"));
    files = DecideFileLocations("/usr/bin/quillane");
    EXPECT_EQ(files.SettingsFile, home.File("c/quillane/quillane.ini"));
    EXPECT_EQ(files.LogFile, home.File("d/quillane/dispatchlog.txt"));
}

TEST(FileLocationsTest, TheDownloadsFolderIsTheUsersOwn) {
    // user-dirs.dirs as its writer makes it; the last line of a name counts.
    const struct {
        const char* Text;
        const char* Folder;
    } cases[] = {
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n",
         "/home/ann/Downloads"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\r\n", "/home/ann/Téléchargements"},
        {"XDG_DOWNLOAD_DIR=\"/srv/files/\"\n", "/srv/files"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "/home/ann/b"},
        // The home folder itself means the folder is not used.
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", ""},
        {"XDG_DOWNLOAD_DIR=\"relative/path\"\n", ""},
        {"XDG_DOWNLOAD_DIR=$HOME/Downloads\n", ""}, // not the writer's form
        {"XDG_DOWNLOAD_DIRS=\"$HOME/x\"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XdgUserDir(c.Text, "XDG_DOWNLOAD_DIR", "/home/ann/"), c.Folder) << c.Text;

    TTempDir home;
    TEnvironment env;
    env.Set("HOME", home.Path.string());
    env.Set("XDG_CONFIG_HOME", home.File("conf"));
    // No folder yet: none.
    EXPECT_EQ(UserDownloadsFolder(), "");
    fs::create_directories(home.Path / "Downloads");
    EXPECT_EQ(UserDownloadsFolder(), home.File("Downloads")) << "the default, without the file";
    fs::create_directories(home.Path / "conf");
    fs::create_directories(home.Path / "Files");
    WriteFile(home.File("conf/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"$HOME/Files\"\n");
    EXPECT_EQ(UserDownloadsFolder(), home.File("Files"));
    EXPECT_EQ(UserHomeFolder(), home.Path.string());
}

// A build folder is known by CMake's cache in it, whatever its name.
TEST(FileLocationsTest, ABuildTreeIsKnownByItsCMakeCache) {
    TTempDir dir, home;
    TEnvironment env;
    env.Set("HOME", home.Path.string());
    env.Unset("XDG_CONFIG_HOME");
    env.Unset("XDG_DATA_HOME");
    EXPECT_FALSE(IsBuildTreeFolder(dir.Folder()));
    fs::create_directory(dir.File("CMakeCache.txt")); // a folder of that name is not the cache
    EXPECT_FALSE(IsBuildTreeFolder(dir.Folder()));
    fs::remove(dir.File("CMakeCache.txt"));
    WriteFile(dir.File("CMakeCache.txt"), "# This is the CMakeCache file.\n");
    EXPECT_TRUE(IsBuildTreeFolder(dir.Folder()));
    const TFileLocations files = DecideFileLocations(dir.File("quillane"));
    EXPECT_FALSE(files.BesideProgram);
    EXPECT_EQ(files.SettingsFile, home.File(".config/quillane/quillane.ini"));
    EXPECT_EQ(files.LogFile, home.File(".local/share/quillane/dispatchlog.txt"));
}

// Files an older version kept in a build folder move once to the user's
// folders; what is there already is never overwritten, and no name is lost.
TEST(FileLocationsTest, FilesOfABuildTreeAreCarriedOverOnce) {
    const struct {
        const char* What;
        const char* UserIni; // nullptr: none yet
        const char* UserLog;
        const char* IniAfter;
        const char* LogAfter;
    } cases[] = {
        {"nothing there yet", nullptr, nullptr, "[Main]\r\nOld=1\r\n", "Ava Sample\r\nBen Two"},
        {"files there already", "[Main]\r\nNew=1\r\n", "Cid Three\r\n", "[Main]\r\nNew=1\r\n",
         "Cid Three\r\nAva Sample\r\nBen Two\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TTempDir build, home;
        WriteFile(build.File("CMakeCache.txt"), "");
        WriteFile(build.File("quillane.ini"), "[Main]\r\nOld=1\r\n");
        WriteFile(build.File("dispatchlog.txt"), "Ava Sample\r\nBen Two");
        TFileLocations to;
        to.SettingsFile = home.File("c/quillane/quillane.ini");
        to.LogFile = home.File("d/quillane/dispatchlog.txt");
        if (c.UserIni) {
            fs::create_directories(home.File("c/quillane"));
            fs::create_directories(home.File("d/quillane"));
            WriteFile(to.SettingsFile, c.UserIni);
            WriteFile(to.LogFile, c.UserLog);
        }
        const std::string program = build.File("quillane");
        EXPECT_EQ(CarryOverFromBuildTree(program, to),
                  "Quillane no longer keeps its settings and log in its build folder, where "
                  "deleting the build would delete them too. They are now kept here:\n\n" +
                      to.SettingsFile + "\n" + to.LogFile +
                      "\n\nThe old files in the build folder were renamed to end in "
                      "\".carried-over\".");
        EXPECT_EQ(ReadFile(to.SettingsFile), c.IniAfter);
        EXPECT_EQ(ReadFile(to.LogFile), c.LogAfter);
        EXPECT_FALSE(fs::exists(build.File("dispatchlog.txt")));
        EXPECT_EQ(ReadFile(build.File("dispatchlog.txt.carried-over")), "Ava Sample\r\nBen Two");
        EXPECT_EQ(CarryOverFromBuildTree(program, to), "") << "once";
        EXPECT_EQ(ReadFile(to.LogFile), c.LogAfter);
    }
    // Not a build tree, or the files stay beside the program: nothing moves.
    TTempDir portable, home;
    WriteFile(portable.File("dispatchlog.txt"), "Ava Sample\r\n");
    TFileLocations to;
    to.LogFile = home.File("dispatchlog.txt");
    to.SettingsFile = home.File("quillane.ini");
    EXPECT_EQ(CarryOverFromBuildTree(portable.File("quillane"), to), "");
    EXPECT_TRUE(fs::exists(portable.File("dispatchlog.txt")));
    EXPECT_FALSE(fs::exists(to.LogFile));
}

// An old log that cannot be renamed out of the way is not copied at all, so
// the failure does not add the whole old log to the user's at every start.
// Something renamed whose copy then fails gets its name back, to be tried again.
TEST(FileLocationsTest, ACarryOverThatFailsCopiesNothingAndNeverRepeats) {
    TTempDir build, home;
    WriteFile(build.File("CMakeCache.txt"), "");
    WriteFile(build.File("dispatchlog.txt"), "Ava Sample\r\n");
    // A folder in the way of the rename (root may rename in any folder).
    fs::create_directories(build.File("dispatchlog.txt.carried-over/x"));
    TFileLocations to;
    to.SettingsFile = home.File("quillane.ini");
    to.LogFile = home.File("dispatchlog.txt");
    WriteFile(to.LogFile, "Cid Three\r\n");
    const std::string program = build.File("quillane");
    for (int start = 0; start < 2; ++start) {
        try {
            CarryOverFromBuildTree(program, to);
            ADD_FAILURE() << "carried";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("Nothing was carried over"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(ReadFile(to.LogFile), "Cid Three\r\n");
        EXPECT_EQ(ReadFile(build.File("dispatchlog.txt")), "Ava Sample\r\n");
    }

    // The rename works, the copy does not (the user's log ends in a cut-off
    // line): the old file is back under its name, nothing was appended.
    fs::remove_all(build.File("dispatchlog.txt.carried-over"));
    WriteFile(to.LogFile, "Cid Three\r\nDan Fo");
    EXPECT_THROW(CarryOverFromBuildTree(program, to), std::exception);
    EXPECT_EQ(ReadFile(to.LogFile), "Cid Three\r\nDan Fo");
    EXPECT_EQ(ReadFile(build.File("dispatchlog.txt")), "Ava Sample\r\n");
    EXPECT_FALSE(fs::exists(build.File("dispatchlog.txt.carried-over")));
}

TEST(FileLocationsTest, AFolderTheUserCannotWriteToMeansTheUsersFolders) {
    TTempDir dir, home;
    TEnvironment env;
    env.Set("XDG_CONFIG_HOME", home.File("c"));
    env.Set("XDG_DATA_HOME", home.File("d"));
    fs::permissions(dir.Path, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(dir.Folder().c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user may write into read-only folders (root)";
    const TFileLocations files = DecideFileLocations(dir.File("quillane"));
    EXPECT_FALSE(files.BesideProgram);
    EXPECT_EQ(files.SettingsFile, home.File("c/quillane/quillane.ini"));
    EXPECT_EQ(files.LogFile, home.File("d/quillane/dispatchlog.txt"));
}

// The Windows installer marks its copy: a folder the user may write to, whose
// program still keeps its files in the user's folders, so they outlive it.
TEST(FileLocationsTest, ACopyTheInstallerMarkedUsesTheUsersFolders) {
    TTempDir dir, home;
    TEnvironment env;
    env.Set("XDG_CONFIG_HOME", home.File("c"));
    env.Set("XDG_DATA_HOME", home.File("d"));
    EXPECT_TRUE(DecideFileLocations(dir.File("quillane")).BesideProgram);
    std::ofstream(dir.File("quillane.installed")) << "Installed by the Quillane setup.\n";
    const TFileLocations files = DecideFileLocations(dir.File("quillane"));
    EXPECT_FALSE(files.BesideProgram);
    EXPECT_EQ(files.SettingsFile, home.File("c/quillane/quillane.ini"));
    EXPECT_EQ(files.LogFile, home.File("d/quillane/dispatchlog.txt"));
}

TEST(FileLocationsTest, TheFirstDecisionHoldsForTheWholeRun) {
    TTempDir home;
    TEnvironment env;
    env.Set("HOME", home.Path.string());
    auto dir = std::make_unique<TTempDir>();
    const std::string program = dir->File("quillane");
    const TFileLocations first = ProgramFileLocations(program);
    EXPECT_TRUE(first.BesideProgram);
    // The folder goes away (a stick pulled out): the files do not move.
    dir.reset();
    EXPECT_FALSE(DecideFileLocations(program).BesideProgram);
    EXPECT_EQ(ProgramFileLocations(program).SettingsFile, first.SettingsFile);
    EXPECT_EQ(ProgramFileLocations(program).LogFile, first.LogFile);
}

TEST(FileLocationsTest, CreatesMissingFoldersPrivately) {
    TTempDir dir;
    const std::string file = dir.File("a/b/c/dispatchlog.txt");
    EXPECT_NO_THROW(CreateFolderFor(file));
    EXPECT_TRUE(fs::is_directory(dir.File("a/b/c")));
    EXPECT_FALSE(fs::exists(file)) << "only the folders";
    for (const char* level : {"a", "a/b", "a/b/c"}) {
        struct stat info;
        ASSERT_EQ(stat(dir.File(level).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << level;
    }
    EXPECT_NO_THROW(CreateFolderFor(file)) << "already there";
    EXPECT_NO_THROW(CreateFolderFor("dispatchlog.txt")) << "no folder part";
}

TEST(FileLocationsTest, FolderThatCannotBeMadeNamesItsPathAndReason) {
    TTempDir dir;
    WriteFile(dir.File("plain"), "x");
    const struct {
        std::string File;
        std::string Message;
    } cases[] = {
        {dir.File("plain/sub/quillane.ini"),
         "Unable to create the folder \"" + dir.File("plain/sub") + "\": Not a directory"},
        {dir.File("plain/quillane.ini"), "Unable to create the folder \"" + dir.File("plain") +
                                             "\": a file of that name is in the way"},
    };
    for (const auto& c : cases) {
        try {
            CreateFolderFor(c.File);
            ADD_FAILURE() << c.File << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.Message);
        }
    }
}

TEST(CommandLineTest, OptionsAndWords) {
    struct TCase {
        std::vector<std::string> Arguments;
        TOptionAction Action;
        const char* Option;
    };
    const TCase cases[] = {
        {{}, TOptionAction::Run, ""},
        {{"autorun", "AutoClose", "/autorun", "other"}, TOptionAction::Run, ""},
        {{"--help"}, TOptionAction::Help, "--help"},
        {{"autorun", "-h"}, TOptionAction::Help, "-h"},
        {{"--version"}, TOptionAction::Version, "--version"},
        {{"--paths"}, TOptionAction::Paths, "--paths"},
        {{"-autorun"}, TOptionAction::UnknownOption, "-autorun"},
        {{"--help=x"}, TOptionAction::UnknownOption, "--help=x"},
        {{"-"}, TOptionAction::UnknownOption, "-"},
        // The first option decides.
        {{"--bogus", "--help"}, TOptionAction::UnknownOption, "--bogus"},
        {{"--paths", "--bogus"}, TOptionAction::Paths, "--paths"},
    };
    for (const TCase& c : cases) {
        const TOptionResult r = ParseProgramOptions(c.Arguments);
        EXPECT_EQ(r.Action, c.Action) << c.Option;
        if (c.Action != TOptionAction::Run) {
            EXPECT_EQ(r.Option, c.Option);
        }
    }
}

} // namespace
