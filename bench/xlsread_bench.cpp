// The workbook reader on the transactions loader's pattern: one lookup per
// row (column 1) to count the rows, then columns 1, 3, 4 and 6 of every row,
// on generated BIFF8 workbooks with a large shared-string table (two unique
// strings per row). Open and Close are part of every iteration; the fixed
// part of a load (Open and the first lookup) is timed on its own as well.
//
//   xlsread_bench [benchmark flags]
//   xlsread_bench --write_workbook=PATH --rows=N [--unindexed]
//       writes the workbook the benchmark reads (for bench/xlrd-compare.py)
#include "workbookwriter.h"
#include "xls/xlsread.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

namespace {

const std::string& WorkbookFile(int rows, bool indexed) {
    static std::map<std::pair<int, bool>, std::string> files;
    auto& path = files[{rows, indexed}];
    if (path.empty()) {
        path = "/tmp/xlsread-bench-" + std::to_string(getpid()) + "-" + std::to_string(rows) +
               (indexed ? "-indexed" : "-plain") + ".xls";
        MakeTransactionsWorkbook(rows, indexed).Save(path);
    }
    return path;
}

void LoaderPattern(benchmark::State& state, bool indexed) {
    const int rows = static_cast<int>(state.range(0));
    const std::string& path = WorkbookFile(rows, indexed);
    int counted = 0;
    for (auto _ : state) {
        TXLSRead reader;
        reader.FileName = path;
        reader.Open();
        counted = 0;
        for (;;) {
            TCellValue type;
            reader.GetCellValue(0, 1, counted, type);
            if (type.IsEmpty())
                break;
            ++counted;
        }
        for (int row = 0; row <= counted; ++row)
            for (int col : {1, 3, 4, 6}) {
                TCellValue value;
                reader.GetCellValue(0, col, row, value);
                benchmark::DoNotOptimize(value);
            }
        reader.Close();
    }
    if (counted != rows)
        state.SkipWithError("wrong row count");
    state.SetComplexityN(rows);
    state.counters["lookups"] = 5.0 * rows + 5;
    state.counters["ns_per_row"] = benchmark::Counter(
        static_cast<double>(rows),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The fixed part of a load: Open (the compound file), then the first lookup
// (the globals with the shared-string table, and the sheet's index).
void OpenAndFirstLookup(benchmark::State& state) {
    const std::string& path = WorkbookFile(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        TXLSRead reader;
        reader.FileName = path;
        reader.Open();
        TCellValue value;
        reader.GetCellValue(0, 1, 0, value);
        benchmark::DoNotOptimize(value);
        reader.Close();
    }
}

void IndexedSheet(benchmark::State& state) {
    LoaderPattern(state, true);
}
void UnindexedSheet(benchmark::State& state) {
    LoaderPattern(state, false);
}

BENCHMARK(OpenAndFirstLookup)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexedSheet)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(UnindexedSheet)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    std::string writePath;
    int rows = 0;
    bool indexed = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--write_workbook=", 17) == 0)
            writePath = argv[i] + 17;
        else if (std::strncmp(argv[i], "--rows=", 7) == 0)
            rows = std::atoi(argv[i] + 7);
        else if (std::strcmp(argv[i], "--unindexed") == 0)
            indexed = false;
    }
    if (!writePath.empty()) {
        MakeTransactionsWorkbook(rows, indexed).Save(writePath);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The generated workbooks are removed again.
    for (int r : {1000, 10000, 65536})
        for (bool i : {true, false})
            std::remove(WorkbookFile(r, i).c_str());
    return 0;
}
