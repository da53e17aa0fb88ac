// Where the settings file and the sent-names log live. A copy of the program
// in a folder the user can write (a USB stick, build/) keeps both beside the
// executable, so they travel with it. An installed copy (/usr/bin, Program
// Files) keeps both in the user's own folders instead. The two files always
// move together: a log read from one place and written to another would let
// names be invited twice.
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
    // Windows: %APPDATA%\Quillane\. Elsewhere: the XDG base folders.
    bool Windows = false;
    std::string Home, XdgConfigHome, XdgDataHome, AppData;
};

// The rule: beside the program when its folder is writable and not an
// install folder, otherwise the user's folders.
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

// Creates the folder that will hold `file` (and its missing parents, private
// to the user) when it does not exist yet. False when it still does not exist.
bool CreateFolderFor(const std::string& file);
