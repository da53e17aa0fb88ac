// How long KeyDelay and the invite run's WaitSeconds really wait on this
// machine, against the requested time.
// Reports the overshoot (real minus requested) over all iterations; a negative
// minimum would mean a wait ended early.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "macro/inviterun.h"
#include "macro/keyboardoutput.h"

namespace {

template <typename Wait>
void MeasureOvershoot(benchmark::State& state, double requestedMs, Wait wait) {
    std::vector<double> overshootMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        wait();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() / 1000.0);
        overshootMs.push_back(took.count() - requestedMs);
    }
    std::sort(overshootMs.begin(), overshootMs.end());
    state.counters["requested_ms"] = requestedMs;
    state.counters["min_overshoot_ms"] = overshootMs.front();
    state.counters["median_overshoot_ms"] = overshootMs[overshootMs.size() / 2];
    state.counters["max_overshoot_ms"] = overshootMs.back();
}

void BM_KeyDelay(benchmark::State& state) {
    const auto units = static_cast<int32_t>(state.range(0));
    // The system clock, no pump, no keys.
    TKeyboard keyboard(nullptr, SystemKeyClock(), NoEventPump());
    MeasureOvershoot(state, units * 10.0, [units, &keyboard] { keyboard.KeyDelay(units); });
}

void BM_WaitSeconds(benchmark::State& state) {
    const auto seconds = static_cast<int>(state.range(0));
    const bool noCancel = false;
    MeasureOvershoot(state, seconds * 1000.0, [seconds, &noCancel] {
        WaitSecondsWith(seconds, SystemKeyClock(), NoEventPump(), noCancel);
    });
}

} // namespace

BENCHMARK(BM_KeyDelay)->Arg(1)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyDelay)->Arg(5)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyDelay)->Arg(20)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_WaitSeconds)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitSeconds)->Arg(4)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
