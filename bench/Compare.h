#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

/// A batch is timed whole; it is short enough that on a loaded machine some batches still run without another process
/// taking the processor in between, so that the best of them leaves out what other processes took.
constexpr double kBatchMicroseconds = 1'000;
constexpr int kBatches = 31;

/// Microseconds that `calls` calls of `work` take together.
template <typename Work>
double TimeBatch(Work& work, size_t calls) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    for (size_t i = 0; i < calls; ++i) {
        work();
        benchmark::ClobberMemory();
    }
    return duration<double, std::micro>(steady_clock::now() - start).count();
}

/// The number of calls of `work` that a batch makes: doubled from one until they take a batch's time.
template <typename Work>
size_t BatchCalls(Work& work) {
    size_t calls = 1;
    while (TimeBatch(work, calls) < kBatchMicroseconds)
        calls *= 2;
    return calls;
}

/// Microseconds for one call of `work`: the best of several batches.
template <typename Work>
double Microseconds(Work&& work) {
    const size_t calls = BatchCalls(work);
    double best = INFINITY;
    for (int batch = 0; batch < kBatches; ++batch)
        best = std::min(best, TimeBatch(work, calls));
    return best / static_cast<double>(calls);
}

/// Times both batch by turns, so that a change in what else the machine does touches both alike, and prints their
/// row: each side's best batch. Timed in longer stretches one side after the other, a side whose every batch a busy
/// spell cut into read twice what the other read.
template <typename Ours, typename Reference>
void Compare(const std::string& name, const char* goal, Ours&& ours, Reference&& reference) {
    const size_t oursCalls = BatchCalls(ours), referenceCalls = BatchCalls(reference);
    double oursBest = INFINITY, referenceBest = INFINITY;
    for (int batch = 0; batch < 3 * kBatches; ++batch) {
        // Each turn begins with the other, so that neither always follows the other's work.
        if (batch % 2 == 0) oursBest = std::min(oursBest, TimeBatch(ours, oursCalls));
        referenceBest = std::min(referenceBest, TimeBatch(reference, referenceCalls));
        if (batch % 2 == 1) oursBest = std::min(oursBest, TimeBatch(ours, oursCalls));
    }
    Report(name, oursBest / static_cast<double>(oursCalls), referenceBest / static_cast<double>(referenceCalls), "us",
           goal);
}

/// Times `ours` by turns with a program that `run(times)` has do the same work that many times over, and prints their
/// row. The program's work without its start-up is what `run(2)` takes beyond `run(1)`, each at its best. The two
/// take turns run by run, since a program's start-up varies by more than its work.
template <typename Ours, typename Run>
void CompareWithoutStartUp(const std::string& name, const char* goal, Ours&& ours, Run&& run) {
    using namespace std::chrono;
    const auto timed = [&run](int times) {
        const auto start = steady_clock::now();
        run(times);
        return duration<double, std::micro>(steady_clock::now() - start).count();
    };
    double oursBest = INFINITY, onceBest = INFINITY, twiceBest = INFINITY;
    for (int turn = 0; turn < 3; ++turn) {
        oursBest = std::min(oursBest, Microseconds(ours));
        for (int runs = 0; runs < 5; ++runs) {
            onceBest = std::min(onceBest, timed(1));
            twiceBest = std::min(twiceBest, timed(2));
        }
    }
    Report(name, oursBest, twiceBest - onceBest, "us", goal);
}

/// Times `ours` by turns with a program that `work` runs on the same data and `idle` runs on none, and prints their
/// row. The program's work is the best run of `work` less the best of `idle`, its start-up alone. A load spike only
/// lengthens a run, and a start-up varies by far less than a run that also works, so neither best is thrown off by
/// what else the machine does unless every run of its kind was.
template <typename Ours, typename Work, typename Idle>
void CompareLessStartUp(const std::string& name, const char* goal, Ours&& ours, Work&& work, Idle&& idle) {
    using namespace std::chrono;
    const auto timed = [](auto&& run) {
        const auto start = steady_clock::now();
        run();
        return duration<double, std::micro>(steady_clock::now() - start).count();
    };
    double oursBest = INFINITY, workBest = INFINITY, idleBest = INFINITY;
    for (int turn = 0; turn < 5; ++turn) {
        oursBest = std::min(oursBest, Microseconds(ours));
        for (int runs = 0; runs < 5; ++runs) {
            idleBest = std::min(idleBest, timed(idle));
            workBest = std::min(workBest, timed(work));
        }
    }
    Report(name, oursBest, workBest - idleBest, "us", goal);
}

}  // namespace ilumerio::bench
