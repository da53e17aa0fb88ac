#include "core/filelocations.h"

#include "core/asciitext.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include "core/filebytes.h"
#include "core/fileio.h"
#include "core/inifile.h"
#include "core/names.h"
#include "core/runnames.h"
#include "core/sentlog.h"
#include "core/settings.h"
#include "core/systemerror.h"

#ifdef _WIN32
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef QUILLANE_INSTALL_BINDIR
// The default for a build that sets no folder of its own; IsInstallFolder counts it as an install
// folder outside Windows.
#define QUILLANE_INSTALL_BINDIR "/usr/local/bin"
#endif

namespace {

// An unset variable and an empty one both give the empty text, so callers need a single test.
std::string Env(const char* name) {
#ifdef _WIN32
    // Folders in the environment may hold any character (a user's name).
    const wchar_t* value = _wgetenv(WidePath(name).c_str());
    return value ? PathFromWide(value) : "";
#else
    const char* value = std::getenv(name);
    return value ? value : "";
#endif
}

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

std::string WithoutTrailingSeparators(std::string path) {
    // Stops at one character so that the root survives: "/usr/bin//" becomes "/usr/bin", but "/"
    // stays "/".
    while (path.size() > 1 && IsSeparator(path.back()))
        path.pop_back();
    return path;
}

std::string WithSeparator(const std::string& folder, char separator) {
    // An empty folder stays empty; adding a separator would turn an unknown folder into the root.
    if (folder.empty() || folder.back() == separator)
        return folder;
    return folder + separator;
}

// The XDG rules ignore a relative value, as if the variable were unset.
std::string XdgBase(const std::string& value, const std::string& home, const char* fallback) {
    // With no usable value, home "/home/u" and fallback ".config/" give "/home/u/.config/"; the
    // fallback must bring its own trailing separator. The empty result tells ChooseFileLocations
    // that no user folder is known.
    if (!value.empty() && value[0] == '/')
        return WithSeparator(value, '/');
    if (!home.empty() && home[0] == '/')
        return WithSeparator(home, '/') + fallback;
    return "";
}

bool IsInstallFolder(const std::string& folder) {
    const std::string f = WithoutTrailingSeparators(folder);
#ifdef _WIN32
    // Program Files refuses writes to users, but not to an elevated
    // administrator; files beside the program would then vanish for every
    // ordinary start.
    for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
        const std::string root = WithoutTrailingSeparators(Env(name));
        // An empty root is a prefix of everything, so an unset variable would match an empty
        // folder or a network path, which starts with a separator.
        if (root.empty())
            continue;
        // Lowered because Windows folder names ignore case. The character after the prefix must be
        // a separator: root "C:\Program Files" covers "c:\program files\quillane" but not
        // "C:\Program Files (x86)", which has its own variable.
        const std::string lf = LowerAscii(f), lroot = LowerAscii(root);
        if (lf.compare(0, lroot.size(), lroot) == 0 &&
            (lf.size() == lroot.size() || IsSeparator(lf[lroot.size()])))
            return true;
    }
    return false;
#else
    // Here the whole folder must match, unlike the prefix test for Windows: a program in
    // "/usr/local/bin/tools" does not count as installed.
    for (const char* bin : {QUILLANE_INSTALL_BINDIR, "/usr/bin", "/usr/local/bin", "/bin",
                            "/usr/games", "/usr/local/games"})
        if (f == WithoutTrailingSeparators(bin))
            return true;
    return false;
#endif
}

// The Windows installer leaves this file beside the program it installed: the
// user's own programs folder accepts new files, yet the copy is installed, and
// its settings and log must outlive an uninstall.
constexpr const char* InstalledMarker = "quillane.installed";

bool IsInstalledCopy(const std::string& folder) {
    const std::string marker = folder + InstalledMarker;
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(WidePath(marker).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
    struct stat info;
    return stat(marker.c_str(), &info) == 0 && S_ISREG(info.st_mode);
#endif
}

// Probes by making (and at once removing) a file: permission bits alone do
// not tell about read-only media, access lists or Windows folder rights.
bool FolderAcceptsNewFiles(const std::string& folder) {
#ifdef _WIN32
    // The process id keeps two copies starting together from colliding. Closing the handle deletes
    // the file, so no separate removal is needed.
    const std::string probe =
        folder + ".quillane-write-test-" + std::to_string(GetCurrentProcessId());
    const HANDLE file = CreateFileW(
        WidePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
#else
    const std::string probe = (folder.empty() ? std::string("./") : folder) +
                              ".quillane-write-test-" + std::to_string(getpid());
    // O_EXCL makes the probe fail when the name is taken, so the unlink below removes a file made
    // here and not somebody else's.
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
#endif
}

std::string HomeFolder() {
#ifdef _WIN32
    return Env("USERPROFILE");
#else
    // HOME wins, and the password database is asked when it is unset or empty. The entry lives in
    // storage that later lookups may reuse, so its text is copied.
    std::string home = Env("HOME");
    if (home.empty())
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    return home;
#endif
}

// Makes one folder; an existing one is no failure. The system's reason otherwise.
std::string MakeFolder(const std::string& folder) {
#ifdef _WIN32
    if (CreateDirectoryW(WidePath(folder).c_str(), nullptr))
        return "";
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS ? "" : SystemErrorText(error);
#else
    // Private, as the XDG rules ask for folders they create.
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return "";
    return std::strerror(errno);
#endif
}

bool IsFolder(const std::string& path) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

} // namespace

std::string UserHomeFolder() {
    return HomeFolder();
}

bool IsExistingFolder(const std::string& path) {
    return !path.empty() && IsFolder(path);
}

std::string XdgUserDir(const std::string& dirsText, const std::string& name,
                       const std::string& home) {
    std::string found;
    size_t start = 0;
    while (start < dirsText.size()) {
        size_t end = dirsText.find('\n', start);
        if (end == std::string::npos)
            end = dirsText.size();
        std::string line = dirsText.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // NAME="value", the only form the file's writer uses; the last one counts.
        const std::string prefix = name + "=\"";
        if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 1 ||
            line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        std::string path;
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty())
                continue;
            path = WithoutTrailingSeparators(home) + value.substr(5);
        } else if (!value.empty() && value[0] == '/') {
            path = value;
        } else {
            continue;
        }
        found = WithoutTrailingSeparators(path);
    }
    if (!home.empty() && found == WithoutTrailingSeparators(home))
        return "";
    return found;
}

std::string UserDownloadsFolder() {
#ifdef _WIN32
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path)))
        folder = PathFromWide(path);
    CoTaskMemFree(path);
    return IsExistingFolder(folder) ? folder : "";
#else
    const std::string home = HomeFolder();
    const std::string config = XdgBase(Env("XDG_CONFIG_HOME"), home, ".config/");
    std::string folder;
    if (!config.empty()) {
        uint64_t size = 0;
        std::string reason;
        bool missing = false;
        if (std::FILE* file = OpenFileToRead(config + "user-dirs.dirs", size, reason, missing)) {
            // A few lines; anything larger is not the file its writer makes.
            std::string text(static_cast<size_t>(std::min<uint64_t>(size, 64 * 1024)), '\0');
            text.resize(std::fread(text.data(), 1, text.size(), file));
            std::fclose(file);
            folder = XdgUserDir(text, "XDG_DOWNLOAD_DIR", home);
        }
    }
    if (folder.empty() && !home.empty())
        folder = WithSeparator(home, '/') + "Downloads";
    return IsExistingFolder(folder) ? folder : "";
#endif
}

TFileLocations ChooseFileLocations(const TLocationFacts& facts) {
    // Built first because it is also the fallback when no user folder is known. BesideProgram is
    // then still true, which makes CarryOverFromBuildTree do nothing.
    TFileLocations beside;
    beside.SettingsFile = IniFileNameFor(facts.ProgramPath);
    beside.LogFile = SentLogPathIn(FolderOf(facts.ProgramPath));
    beside.BesideProgram = true;
    if (facts.FolderWritable && !facts.InstalledFolder && !facts.BuildTree)
        return beside;

    TFileLocations user;
    if (facts.Windows) {
        if (facts.AppData.empty())
            return beside; // no user folder known: the only place left
        const std::string folder = WithSeparator(facts.AppData, '\\') + "Quillane\\";
        user.SettingsFile = folder + "quillane.ini";
        user.LogFile = SentLogPathIn(folder);
        return user;
    }
    // Both bases must be known. With XDG_CONFIG_HOME set but neither a home nor XDG_DATA_HOME,
    // both files stay beside the program rather than being split.
    const std::string config = XdgBase(facts.XdgConfigHome, facts.Home, ".config/");
    const std::string data = XdgBase(facts.XdgDataHome, facts.Home, ".local/share/");
    if (config.empty() || data.empty())
        return beside; // no home folder known: the only place left
    user.SettingsFile = config + "quillane/quillane.ini";
    user.LogFile = SentLogPathIn(data + "quillane/");
    return user;
}

TFileLocations DecideFileLocations(const std::string& programPath) {
    TLocationFacts facts;
    facts.ProgramPath = programPath;
    const std::string folder = FolderOf(programPath);
    facts.InstalledFolder = IsInstallFolder(folder) || IsInstalledCopy(folder);
    facts.BuildTree = IsBuildTreeFolder(folder);
    // An install folder is not probed, so no test file is made there even when the user could
    // write. False then means untested, which does no harm because InstalledFolder alone rules the
    // folder out.
    facts.FolderWritable = !facts.InstalledFolder && FolderAcceptsNewFiles(folder);
    facts.Home = HomeFolder();
#ifdef _WIN32
    facts.Windows = true;
    facts.AppData = Env("APPDATA");
    // Rebuilds the usual place from the profile folder. The missing trailing separator is added by
    // ChooseFileLocations.
    if (facts.AppData.empty() && !facts.Home.empty())
        facts.AppData = WithSeparator(facts.Home, '\\') + "AppData\\Roaming";
#else
    facts.XdgConfigHome = Env("XDG_CONFIG_HOME");
    facts.XdgDataHome = Env("XDG_DATA_HOME");
#endif
    return ChooseFileLocations(facts);
}

const TFileLocations& ProgramFileLocations(const std::string& programPath) {
    // Keyed by program so tests may run several main windows, each over a
    // folder of its own, in one process.
    static std::map<std::string, TFileLocations> decided;
    // The reference returned stays valid while other programs are added, as a std::map does not
    // move its entries. The map has no lock, so threads must take turns calling this.
    auto found = decided.find(programPath);
    if (found == decided.end())
        found = decided.emplace(programPath, DecideFileLocations(programPath)).first;
    return found->second;
}

std::string RunningExecutablePath(const char* argv0) {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH * 4];
    // A path that does not fit is cut and reported as the full buffer size, 1040 characters. Hence
    // the strict comparison: a cut path is dropped in favour of argv0.
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    if (length > 0 && length < MAX_PATH * 4)
        return PathFromWide(std::wstring(buffer, length));
#else
    std::error_code ec;
    // Where /proc is not available the error code is set and argv0 serves instead.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return self.string();
#endif
    return argv0 ? argv0 : "";
}

std::string FolderOf(const std::string& path) {
    size_t slash = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i]))
            slash = i;
    // "/opt/q/quillane" gives "/opt/q/", while "quillane" gives the empty text.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void CreateFolderFor(const std::string& file) {
    const std::string folder = WithoutTrailingSeparators(FolderOf(file));
    if (folder.empty() || IsFolder(folder))
        return;
    // Each missing level in turn, from the top. A level that refuses is no
    // failure yet: the server part of a network path (\\server) is no
    // folder, yet the share below it is.
    std::string failed, reason;
    for (size_t i = 1; i <= folder.size(); ++i)
        if (i == folder.size() || IsSeparator(folder[i])) {
            const std::string level = folder.substr(0, i);
            if (level.empty() || IsSeparator(level.back()) || level.back() == ':' ||
                IsFolder(level))
                continue;
            if (std::string refused = MakeFolder(level); !refused.empty()) {
                failed = level;
                reason = std::move(refused);
            }
        }
    if (IsFolder(folder))
        return;
    if (reason.empty()) {
        failed = folder;
        reason = "a file of that name is in the way";
    }
    throw std::runtime_error("Unable to create the folder \"" + PathAsText(failed) +
                             "\": " + reason);
}

bool IsBuildTreeFolder(const std::string& folder) {
    const std::string cache = (folder.empty() ? std::string("./") : folder) + "CMakeCache.txt";
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(WidePath(cache).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
    struct stat info;
    return stat(cache.c_str(), &info) == 0 && S_ISREG(info.st_mode);
#endif
}

namespace {

bool FileExists(const std::string& path) {
#ifdef _WIN32
    return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat info;
    return stat(path.c_str(), &info) == 0;
#endif
}

// Renames `from` to `to`, replacing a file there; false (with `reason`) when
// the system refuses.
[[nodiscard]] bool MoveReplacing(const std::string& from, const std::string& to,
                                 std::string& reason) {
#ifdef _WIN32
    // Paths are UTF-8: the narrow calls would read them in the ANSI code page.
    if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    reason = SystemErrorText(GetLastError());
    return false;
#else
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
#endif
}

// Moves an old file out of the way before anything of it is copied: a start
// that fails or dies after this point never finds it again, so nothing is
// carried twice. Returns the new name.
std::string RenameCarried(const std::string& path) {
    const std::string carried = path + ".carried-over";
    std::string reason;
    if (!MoveReplacing(path, carried, reason))
        throw EFileError("Cannot rename \"" + PathAsText(path) + "\" to \"" + PathAsText(carried) +
                             "\": " + reason + ". Nothing was carried over",
                         reason, false);
    return carried;
}

// Undoes RenameCarried when nothing of the file arrived, so the next start
// tries again; otherwise the user is told where the rest is.
[[noreturn]] void FailCarry(const std::string& path, const std::string& carried, bool arrivedNone,
                            const std::exception& error) {
    std::string reason;
    if (arrivedNone && MoveReplacing(carried, path, reason))
        throw std::runtime_error(std::string(error.what()) + ". Nothing was carried over");
    throw std::runtime_error(std::string(error.what()) + ". The old file is now \"" +
                             PathAsText(carried) + "\"" +
                             (arrivedNone ? "" : "; part of it was carried over already"));
}

} // namespace

std::string CarryOverFromBuildTree(const std::string& programPath, const TFileLocations& to) {
    const std::string folder = FolderOf(programPath);
    if (to.BesideProgram || !IsBuildTreeFolder(folder))
        return std::string();
    TFileLocations old;
    old.SettingsFile = IniFileNameFor(programPath);
    old.LogFile = SentLogPathIn(folder);
    const bool hasSettings = FileExists(old.SettingsFile);
    const bool hasLog = FileExists(old.LogFile);
    if (!hasSettings && !hasLog)
        return std::string();

    if (hasSettings) {
        const std::string carried = RenameCarried(old.SettingsFile);
        try {
            if (!FileExists(to.SettingsFile)) {
                CreateFolderFor(to.SettingsFile);
                ReplaceFileContents(to.SettingsFile, ReadWholeFile(carried, MaxIniFileBytes));
            }
        } catch (const std::exception& e) {
            FailCarry(old.SettingsFile, carried, true, e);
        }
    }
    if (hasLog) {
        const std::string carried = RenameCarried(old.LogFile);
        size_t appended = 0;
        try {
            const std::string names = ReadWholeFile(carried, MaxSentLogBytes);
            CreateFolderFor(to.LogFile);
            if (!FileExists(to.LogFile)) {
                ReplaceFileContents(to.LogFile, names); // whole or not at all
            } else {
                TSentLog log;
                log.OpenSentLog(to.LogFile);
                for (std::string line : TextLines(names)) {
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    if (!Trim(line).empty()) {
                        log.AppendSentLog(line);
                        ++appended;
                    }
                }
                log.CloseSentLog();
            }
        } catch (const std::exception& e) {
            FailCarry(old.LogFile, carried, appended == 0, e);
        }
    }
    return "Quillane no longer keeps its settings and log in its build folder, where deleting "
           "the build would delete them too. They are now kept here:\n\n" +
           PathAsText(to.SettingsFile) + "\n" + PathAsText(to.LogFile) +
           "\n\nThe old files in the build folder were renamed to end in \".carried-over\".";
}
