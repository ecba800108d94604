#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace ilumerio::bench {

using benchmark::DoNotOptimize;

/// Prints one row for bench/run. `goal` says what is wanted of the figures, in the form bench/run reads:
/// "ratio <= 1.5", "ours <= reference + 40 ms".
inline void Report(const std::string& name, double ours, double reference, const char* unit, const char* goal) {
    std::printf("ROW\t%s\t%g\t%g\t%s\t%s\n", name.c_str(), ours, reference, unit, goal);
    std::fflush(stdout);
}

/// Microseconds for one call of `work`: the best of several batches, which leaves out what other processes took.
template <typename Work>
double Microseconds(Work&& work) {
    using namespace std::chrono;
    const auto batch = [&work](size_t calls) {
        const auto start = steady_clock::now();
        for (size_t i = 0; i < calls; ++i) {
            work();
            benchmark::ClobberMemory();
        }
        return duration<double, std::micro>(steady_clock::now() - start).count();
    };
    size_t calls = 1;
    double best = batch(calls);
    while (best < 20'000)
        best = batch(calls *= 2);
    for (int round = 0; round < 7; ++round)
        best = std::min(best, batch(calls));
    return best / static_cast<double>(calls);
}

/// Times both and prints their row.
template <typename Ours, typename Reference>
void Compare(const std::string& name, const char* goal, Ours&& ours, Reference&& reference) {
    Report(name, Microseconds(ours), Microseconds(reference), "us", goal);
}

}  // namespace ilumerio::bench
