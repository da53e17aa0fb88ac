// quillane-batches: the spreadsheet load without a window, from a workbook or
// a CSV file. Prints the progress lines as the load dialog's memo shows them,
// then one batch per line.
//
//   quillane-batches FILE [--log PATH] [--batch-size N]
//   quillane-batches --help | --version
//
// --log defaults to quillane's sent-names log, --batch-size to its settings
// file's "Batch Size" (20 when unset), found where quillane itself would
// find them. The log is only read. Exit status: 0 done, 1 the load failed
// (message on stderr), 2 usage.
#include <charconv>
#include <cstdio>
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

namespace {

constexpr int kLoadFailed = 1;
constexpr int kUsageError = 2;

constexpr const char* kUsageLine = "usage: quillane-batches FILE [--log PATH] [--batch-size N]\n";

void Usage() {
    std::fputs(kUsageLine, stderr);
    PrintHelpHint(stderr, "quillane-batches");
}

void Help() {
    std::fputs(kUsageLine, stdout);
    std::fputs("Reads a transactions workbook (.xls) and prints the buyers' names in batches,\n"
               "one batch per line, after the progress lines. Names in the sent-names log\n"
               "are left out; the log is only read.\n"
               "\n"
               "  --log PATH      the sent-names log (default: quillane's own)\n"
               "  --batch-size N  names per batch (default: quillane's setting, else 20)\n"
               "  -h, --help      show this help and exit\n"
               "  --version       show the version and exit\n"
               "\n"
               "Exit status: 0 done, 1 the load failed, 2 usage error.\n",
               stdout);
}

bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

class TPrintedProgress : public ILoadProgress {
public:
    void AddLine(const std::string& line) override { std::printf("%s\n", line.c_str()); }
    void SetMaximum(int) override {}
    void SetPosition(int) override {}
    bool CheckLoadCancel() override { return false; }
};

} // namespace

int main(int argc, char** argv) {
    std::string file, logPath, batchSizeText;
    bool haveFile = false, haveLog = false, haveBatchSize = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--log" && i + 1 < argc) {
            logPath = argv[++i];
            haveLog = true;
        } else if (arg == "--batch-size" && i + 1 < argc) {
            batchSizeText = argv[++i];
            haveBatchSize = true;
        } else if (arg == "-h" || arg == "--help") {
            Help();
            return 0;
        } else if (arg == "--version") {
            PrintVersion(stdout, "quillane-batches");
            return 0;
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
        LoadSettings(settings, TIniFile(files.SettingsFile));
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
        std::fprintf(stderr, "%s\n", e.what());
        return kLoadFailed;
    }
    for (const std::string& batch : batches)
        std::printf("%s\n", batch.c_str());
    return std::fflush(stdout) == 0 ? 0 : kLoadFailed;
}
