#include "platform/sound/PeriodsUnderWay.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "platform/system/ThisThread.h"

namespace ilumerio {
namespace {

/// The processor time that the period takes: it ends only once it has had the processor that long.
constexpr double kPeriodWork = 0.03;

/// Far beyond what the period needs at its niceness beside a loaded machine.
constexpr auto kBound = std::chrono::seconds(10);

void PinTo(const cpu_set_t& processors, pid_t thread = 0) {
    ASSERT_EQ(sched_setaffinity(thread, sizeof processors, &processors), 0);
}

/// Lets a period thread held off by a waiter that keeps the processor end after all, so that a failure ends.
void LetThePeriodRun(pid_t period, const cpu_set_t& allowed, const std::vector<pid_t>& waiters) {
    PinTo(allowed, period);
    for (const pid_t waiter : waiters) {
        const sched_param ordinary{};
        sched_setscheduler(waiter, SCHED_OTHER, &ordinary);
        setpriority(PRIO_PROCESS, static_cast<id_t>(waiter), 19);
    }
}

TEST(PeriodsUnderWay, WaitersSleepUntilThePeriodOnTheirProcessorEnds) {
    // As a held stop or a give-up waits for a stream's callback: the waiters time-critical, real-time where the
    // process may, and the stream's thread out of real time at a niceness, as it is once it has been found spinning,
    // all on one processor. A real-time waiter that yields in a loop keeps that processor, and holds the period off for
    // as long as the kernel lets real-time threads keep a processor from ordinary ones: close to a second where it
    // keeps ordinary threads a share, for good where it keeps them none. Where the process may not run real-time, a
    // waiter that yields hands the processor over, and the wait must merely end.
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);

    for (const int waiterCount : {1, 2}) {
        PeriodsUnderWay periods;
        std::vector<std::promise<double>> spent(static_cast<size_t>(waiterCount));
        std::vector<std::future<double>> waited;
        std::vector<pid_t> waiterThreads(spent.size());
        std::latch waitersReady(waiterCount);
        std::latch inPeriod(1);
        std::vector<std::thread> waiters;
        for (size_t i = 0; i < spent.size(); ++i) {
            waited.push_back(spent[i].get_future());
            waiters.emplace_back([&, i] {
                PinTo(one);
                SetThisThreadPriority(ThreadPriority::TimeCritical);
                waiterThreads[i] = gettid();
                waitersReady.count_down();
                inPeriod.wait();
                const double before = ThisThreadProcessorSeconds();
                periods.AwaitNone();
                spent[i].set_value(ThisThreadProcessorSeconds() - before);
            });
        }
        std::atomic<pid_t> periodThread = 0;
        std::thread period([&] {
            PinTo(one);
            SetThisThreadPriority(ThreadPriority::Normal);
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
            periodThread = gettid();
            waitersReady.wait();
            periods.Enter();
            inPeriod.count_down();
            const double start = ThisThreadProcessorSeconds();
            while (ThisThreadProcessorSeconds() - start < kPeriodWork) {
            }
            periods.Leave();
        });
        waitersReady.wait();

        const auto deadline = std::chrono::steady_clock::now() + kBound;
        bool ended = true;
        for (auto& wait : waited)
            ended = wait.wait_until(deadline) == std::future_status::ready && ended;
        if (!ended) LetThePeriodRun(periodThread, allowed, waiterThreads);
        period.join();
        for (std::thread& waiter : waiters)
            waiter.join();

        EXPECT_TRUE(ended) << waiterCount << " waiters held the period off";
        for (auto& wait : waited) {
            // A waiter that sleeps takes well under a millisecond; a real-time one that yields, all the time it waits.
            EXPECT_LT(wait.get(), kPeriodWork / 4) << waiterCount << " waiters";
        }
    }
}

TEST(PeriodsUnderWay, AWaiterReturnsAtOnceBetweenPeriodsAndWaitsForOneThatStartsAsItWaits) {
    PeriodsUnderWay periods;
    periods.AwaitNone();  // None has begun.
    periods.Enter();
    periods.Leave();
    periods.AwaitNone();  // Nor is one under way now.

    // Two periods in turn, the second entered before the first leaves, as a stream opened anew may overlap.
    periods.Enter();
    std::atomic<bool> returned = false;
    std::thread waiter([&] {
        periods.AwaitNone();
        returned = true;
    });
    periods.Enter();
    periods.Leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);
    periods.Leave();
    waiter.join();
    EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace ilumerio
