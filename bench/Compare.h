#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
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

/// Microseconds of processor time that the threads of this process have run.
inline double ProcessorMicroseconds() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e6 + static_cast<double>(time.tv_nsec) / 1e3;
}

/// Microseconds of processor time that one call of `work` takes, in whichever threads of this process it runs.
template <typename Work>
double ProcessorTime(Work& work) {
    const double start = ProcessorMicroseconds();
    work();
    benchmark::ClobberMemory();
    return ProcessorMicroseconds() - start;
}

/// Times both by turns by the processor time of a call, for work of tens of milliseconds or more, and prints their
/// row: each side's best call. A call that long is cut into by other processes on a loaded machine whatever its
/// batch, so that its time by the clock is the share that the machine leaves it; its processor time is its work.
template <typename Ours, typename Reference>
void CompareProcessorTime(const std::string& name, const char* goal, Ours&& ours, Reference&& reference) {
    double oursBest = INFINITY, referenceBest = INFINITY;
    for (int turn = 0; turn < kBatches; ++turn) {
        if (turn % 2 == 0) oursBest = std::min(oursBest, ProcessorTime(ours));
        referenceBest = std::min(referenceBest, ProcessorTime(reference));
        if (turn % 2 == 1) oursBest = std::min(oursBest, ProcessorTime(ours));
    }
    Report(name, oursBest, referenceBest, "us", goal);
}

/// Times `ours` by turns with a program that `work` runs on the same data and `idle` runs on none, each returning the
/// processor time that the program took, and prints their row. The program's work is the best of `work` less the best
/// of `idle`, its start-up alone; ours is the best processor time of a call, five calls a turn. By the clock, beside
/// busy loops the run on the data grew by far more than the start-up, and the row read better than quiet.
template <typename Ours, typename Work, typename Idle>
void CompareLessStartUp(const std::string& name, const char* goal, Ours&& ours, Work&& work, Idle&& idle) {
    double oursBest = INFINITY, workBest = INFINITY, idleBest = INFINITY;
    for (int turn = 0; turn < 25; ++turn) {
        for (int call = 0; call < 5; ++call)
            oursBest = std::min(oursBest, ProcessorTime(ours));
        idleBest = std::min(idleBest, idle());
        workBest = std::min(workBest, work());
    }
    Report(name, oursBest, workBest - idleBest, "us", goal);
}

}  // namespace ilumerio::bench
