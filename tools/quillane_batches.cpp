// quillane-batches: the spreadsheet load without a window, from a workbook or
// a CSV file. Prints the progress lines as the load dialog's memo shows them,
// then one batch per line.
//
//   quillane-batches FILE [--log PATH] [--batch-size N]
//   quillane-batches --help | --version
//
// --log defaults to quillane's sent-names log, --batch-size to its settings
// file's "Batch Size" (20 when unset), found where quillane itself would
// find them. The log is only read. Exit status: 0 done, 1 the load failed or
// its output could not be written (message on stderr), 2 usage.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "core/commandline.h"
#include "core/filelocations.h"
#include "core/inifile.h"
#include "core/sentlog.h"
#include "core/settings.h"
#include "spreadsheet/transactionsfile.h"
#include "spreadsheet/transactionsloader.h"
#include "xls/xlsread.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include "text/pathtext.h"
#endif

namespace {

// The arguments as UTF-8 file names and words. On Windows they come from the
// system's UTF-16 command line: the C library's would lose the letters of a
// file name that the ANSI code page lacks.
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> arguments;
        for (int i = 0; i < count; ++i)
            arguments.push_back(PathFromWide(wide[i]));
        LocalFree(wide);
        return arguments;
    }
#endif
    return std::vector<std::string>(argv, argv + argc);
}

// Prints a line of the program's text. A Windows console shows UTF-16, so
// names with letters outside ASCII print as they are, whatever the console's
// own code page; a file or pipe gets the bytes as they are (the ANSI code page).
void PrintLine(std::FILE* stream, const std::string& line) {
#ifdef _WIN32
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        const std::wstring wide = AnsiToWide(line + "\n");
        std::fflush(stream);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
#endif
    std::fprintf(stream, "%s\n", line.c_str());
}

constexpr int kLoadFailed = 1;
constexpr int kUsageError = 2;

constexpr const char* kUsageLine = "usage: quillane-batches FILE [--log PATH] [--batch-size N]\n";

void Usage() {
    std::fputs(kUsageLine, stderr);
    PrintHelpHint(stderr, "quillane-batches");
}

void Help() {
    std::fputs(kUsageLine, stdout);
    std::fputs("Reads a transactions file (an Excel .xls workbook, or a .csv or \"Unicode\n"
               "text\" .txt file; its first bytes decide which) and prints the buyers' names\n"
               "in batches, one batch per line, after the progress lines. Names in the\n"
               "sent-names log are left out; the log is only read.\n"
               "\n"
               "  --log PATH      the sent-names log (default: quillane's own)\n"
               "  --batch-size N  names per batch (default: quillane's setting, else 20)\n"
               "  -h, --help      show this help and exit\n"
               "  --version       show the version and exit\n"
               "\n"
               "Exit status: 0 done, 1 the load failed or the output could not be\n"
               "written, 2 usage error.\n",
               stdout);
}

// Standard output flushed: on a full disk or a closed pipe the status says so
// and the reason is on stderr, so a script never takes a cut-off list for
// the whole one.
int Finish(int status) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    const int error = errno;
    std::fprintf(stderr, "quillane-batches: cannot write the output: %s\n",
                 error ? std::strerror(error) : "write error");
    return kLoadFailed;
}

bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

class TPrintedProgress : public ILoadProgress {
public:
    void AddLine(const std::string& line) override { PrintLine(stdout, line); }
    void SetMaximum(int) override {}
    void SetPosition(int) override {}
    bool CheckLoadCancel() override { return false; }
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = Arguments(argc, argv);
    const int count = static_cast<int>(args.size());
    std::string file, logPath, batchSizeText;
    bool haveFile = false, haveLog = false, haveBatchSize = false;
    for (int i = 1; i < count; ++i) {
        const std::string& arg = args[static_cast<size_t>(i)];
        if (arg == "--log" && i + 1 < count) {
            logPath = args[static_cast<size_t>(++i)];
            haveLog = true;
        } else if (arg == "--batch-size" && i + 1 < count) {
            batchSizeText = args[static_cast<size_t>(++i)];
            haveBatchSize = true;
        } else if (arg == "-h" || arg == "--help") {
            Help();
            return Finish(0);
        } else if (arg == "--version") {
            PrintVersion(stdout, "quillane-batches");
            return Finish(0);
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            PrintUnknownOption(stderr, "quillane-batches", arg);
            Usage();
            return kUsageError;
        } else if (!haveFile) {
            file = arg;
            haveFile = true;
        } else {
            Usage();
            return kUsageError;
        }
    }
    if (!haveFile) {
        Usage();
        return kUsageError;
    }

    // Decide as the quillane beside us does, so both use the same two files.
    const TFileLocations files = DecideFileLocations(
        FolderOf(RunningExecutablePath(argc > 0 ? argv[0] : nullptr)) + "quillane");
    if (!haveLog)
        logPath = files.LogFile;
    int batchSize = DefaultBatchSize;
    if (haveBatchSize) {
        if (!ParseInt(batchSizeText, batchSize)) {
            std::fprintf(stderr, "quillane-batches: --batch-size wants a whole number\n");
            Usage();
            return kUsageError;
        }
    } else {
        TSettings settings;
        const TIniFile ini(files.SettingsFile);
        LoadSettings(settings, ini);
        // The batch size then is the default: said, not left for the user
        // to wonder about.
        if (const auto problem = SettingsReadErrorText(ini))
            PrintLine(stderr, "quillane-batches: " + *problem + ".");
        batchSize = settings.BatchSize;
    }

    TXLSRead reader;
    TTransactionsCellSource cells(reader);
    TPrintedProgress progress;
    std::vector<std::string> batches;
    TTransactionsLoad load(cells, progress, batches);
    load.SpreadsheetFile = file;
    load.LogFile = logPath;
    load.BatchSize = batchSize;
    try {
        load.Run();
    } catch (const std::exception& e) {
        std::fflush(stdout);
        PrintLine(stderr, e.what());
        return Finish(kLoadFailed);
    }
    for (const std::string& batch : batches)
        PrintLine(stdout, batch);
    return Finish(0);
}
