// quillane-batches: the spreadsheet load without a window, from a workbook or
// a CSV file. Prints the progress lines as the load dialog's memo shows them,
// then one batch per line.
//
//   quillane-batches FILE [--log PATH] [--batch-size N]
//
// --log defaults to the sent-names log beside this program, --batch-size to
// the settings file's "Batch Size" beside it (20 when unset). The log is only
// read. Exit status: 0 done, 1 the load failed (message on stderr), 2 usage.
#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <filesystem>
#endif

#include "app/inifile.h"
#include "app/settings.h"
#include "names/sentlog.h"
#include "spreadsheet/transactionsfile.h"
#include "spreadsheet/transactionsloader.h"
#include "xls/xlsread.h"

namespace {

constexpr int kLoadFailed = 1;
constexpr int kUsageError = 2;

void Usage() {
    std::fprintf(stderr, "usage: quillane-batches FILE [--log PATH] [--batch-size N]\n");
}

std::string ExecutablePath(const char* argv0) {
#ifdef _WIN32
    char buffer[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
    if (length > 0 && length < sizeof(buffer))
        return std::string(buffer, length);
#else
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return self.string();
#endif
    return argv0 ? argv0 : "";
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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
            Usage();
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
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

    // The main program's settings and log live beside it, and so beside us.
    const std::string folder = FolderOf(ExecutablePath(argc > 0 ? argv[0] : nullptr));
    if (!haveLog)
        logPath = SentLogPathIn(folder);
    int batchSize = DefaultBatchSize;
    if (haveBatchSize) {
        if (!ParseInt(batchSizeText, batchSize)) {
            std::fprintf(stderr, "quillane-batches: --batch-size wants a whole number\n");
            Usage();
            return kUsageError;
        }
    } else {
        TSettings settings;
        LoadSettings(settings, TIniFile(IniFileNameFor(folder + "quillane")));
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
