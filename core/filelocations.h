// Where the settings file and the sent-names log live. A copy of the program
// in a folder the user can write (a USB stick) keeps both beside the
// executable, so they travel with it. A build tree does not: deleting it is
// the usual cure for a broken build, and must not take the log with it. An installed copy
// (/usr/bin, Program Files) keeps both in the user's own folders instead. The two files always move
// together: a log read from one place and written to another would let names be invited twice.
#pragma once

#include <string>

struct TFileLocations {
    std::string SettingsFile;
    std::string LogFile;
    bool BesideProgram = false;
};

// Everything the decision looks at, gathered so the rule itself can be tested.
struct TLocationFacts {
    // Full path of the main program (quillane-batches passes the quillane
    // beside it, so both decide alike).
    std::string ProgramPath;
    // New files can be made in the program's folder.
    bool FolderWritable = false;
    // The folder is one where installed programs live, which even a user who
    // may write there (root) must not fill with personal files; or the
    // Windows installer put the program there (its "quillane.installed").
    bool InstalledFolder = false;
    // The folder is a build tree (see IsBuildTreeFolder).
    bool BuildTree = false;
    // Windows: %APPDATA%\Quillane\. Elsewhere: the XDG base folders.
    bool Windows = false;
    std::string Home, XdgConfigHome, XdgDataHome, AppData;
};

// The rule: beside the program when its folder is writable and neither an
// install folder nor a build tree, otherwise the user's folders.
TFileLocations ChooseFileLocations(const TLocationFacts& facts);

// Gathers the facts from this computer and applies the rule.
TFileLocations DecideFileLocations(const std::string& programPath);

// The decision for this program, made at its first call and kept for the rest
// of the process, so the files never move while the program runs.
const TFileLocations& ProgramFileLocations(const std::string& programPath);

// Full path of the running executable; `argv0` only when the system cannot tell.
std::string RunningExecutablePath(const char* argv0);

// The folder part of a path, with its trailing separator; empty when none.
std::string FolderOf(const std::string& path);

// The user's home folder; empty when the system names none.
std::string UserHomeFolder();
// The folder where the user's downloads land: the Downloads known folder on
// Windows, XDG_DOWNLOAD_DIR of the user's user-dirs.dirs elsewhere (and
// ~/Downloads when that file names none). Empty when there is no such folder.
std::string UserDownloadsFolder();
// The value a user-dirs.dirs text gives `name` (XDG_DOWNLOAD_DIR and the
// like): "$HOME/..." with `home` put in, or an absolute path; empty when the
// text does not set it, or sets it to the home folder itself, which by the
// file's rules means the folder is not used.
std::string XdgUserDir(const std::string& dirsText, const std::string& name,
                       const std::string& home);
// Whether `path` is an existing folder.
bool IsExistingFolder(const std::string& path);

// Creates the folder that will hold `file` (and its missing parents, private
// to the user) when it does not exist yet. Throws std::runtime_error
// "Unable to create the folder "FOLDER": REASON" when it cannot be made.
void CreateFolderFor(const std::string& file);

// Whether `folder` (with its trailing separator) is a CMake build tree: its
// cache file lies there. A copy unpacked from the zip or put on a stick has none.
bool IsBuildTreeFolder(const std::string& folder);

// Carries the settings file and the log that a build tree of an older version
// kept beside the program over to `to`, once: a settings file there already
// is kept as it is, a log there gets the old names appended (a name twice in
// the log does no harm). Each old file is first renamed to NAME.carried-over
// and then copied from there, so no later start carries it again, whatever
// happens in between. Returns the message for the user, empty when there was
// nothing to carry. Throws EFileError (or std::runtime_error) when a file
// could not be renamed, read or written; a file of which nothing arrived gets
// its old name back, so the next start tries again.
std::string CarryOverFromBuildTree(const std::string& programPath, const TFileLocations& to);
