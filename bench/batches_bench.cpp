// A full transactions sheet (65,536 rows) against a sent-names log of
// 100,000 lines: the quillane-batches program end to end on the workbook and
// on the same rows as CSV, and the workbook load alone in this process. Both inputs are written at
// start by the fixture script.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "spreadsheet/cellsource.h"
#include "spreadsheet/transactionsloader.h"

extern char** environ;

namespace {

constexpr int kRows = 65536;
constexpr int kLogLines = 100000;

// The static local runs the fixture script once per process, however often the library re-enters a
// benchmark function. The benchmarks call this before their timing loops, so writing the inputs is
// not measured. A failed script ends the process, as no benchmark could run without its files.
std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / "quillane-batches-bench";
        std::filesystem::create_directories(dir);
        const std::string command = std::string(MAKE_FIXTURES) + " --bench " + dir.string() + " " +
                                    std::to_string(kRows) + " " + std::to_string(kLogLines);
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "could not write the benchmark's workbook: %s\n", command.c_str());
            std::exit(1);
        }
        return dir;
    }();
    return folder;
}

// Runs args[0] as a path, without a PATH search, and waits for it to end. Gives the exit status,
// or -1 when the spawn fails or a signal ends the program.
int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // These pointers borrow from args, which must stay unchanged until the spawn returns.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Discards descriptor 1 only, so the program's error messages still appear.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_QuillaneBatchesProgram(benchmark::State& state, const char* file) {
    const std::filesystem::path dir = Folder();
    const std::vector<std::string> args = {QUILLANE_BATCHES, (dir / file).string(),
                                           "--log",          (dir / "bench-log.txt").string(),
                                           "--batch-size",   "20"};
    for (auto _ : state) {
        if (RunProgram(args) != 0) {
            state.SkipWithError("quillane-batches failed");
            break;
        }
    }
    // Counts sheet rows, not log lines: 3 iterations make 196,608 items.
    state.SetItemsProcessed(state.iterations() * kRows);
}
// Wall time is needed because the work happens in a child process, which this process's own CPU
// time leaves out.
BENCHMARK_CAPTURE(BM_QuillaneBatchesProgram, Workbook, "bench.xls")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_QuillaneBatchesProgram, Csv, "bench.csv")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Drops all progress reports and never cancels, so a load runs to its end with no display cost in
// the timing.
class TQuietProgress : public ILoadProgress {
public:
    void AddLine(const std::string&) override {}
    void SetMaximum(int) override {}
    void SetPosition(int) override {}
    bool CheckLoadCancel() override { return false; }
};

void BM_LoadInProcess(benchmark::State& state) {
    const std::filesystem::path dir = Folder();
    for (auto _ : state) {
        // A fresh reader in each iteration keeps one load from reusing what an earlier one parsed.
        // The order matters as well: cells is built on reader and load on cells, and destruction
        // runs in reverse.
        TXLSRead reader;
        TXLSCellSource cells(reader);
        TQuietProgress progress;
        std::vector<std::string> batches;
        TTransactionsLoad load(cells, progress, batches);
        load.SpreadsheetFile = (dir / "bench.xls").string();
        load.LogFile = (dir / "bench-log.txt").string();
        load.Run();
        benchmark::DoNotOptimize(batches.data());
        // Plain assignment, so the counters show the last load's figures, not a sum over
        // iterations.
        state.counters["transactions"] = load.Counts().Transactions;
        state.counters["names"] = load.Counts().Total;
    }
}
BENCHMARK(BM_LoadInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
