/*
 * Checks a timer queue against a sorted model and at fixed times, each test passing in the time
 * itself. An expiry takes two steps: FirstDue yields it, then Finish drops a one-shot timer or
 * moves a repeating one on; timers may start and stop in between.
 */
#include "network/transport/TimerQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace ilumerio {
namespace {

using namespace std::chrono_literals;

constexpr Clock::time_point kStart{1h};

TEST(TimerQueue, AgreesWithASortedListThroughThousandsOfStartsAndStops) {
    TimerQueue queue;
    std::multimap<Clock::time_point, int> expected;  // Equal keys stay in the order of their insertion.
    std::vector<bool> used(5000);
    std::mt19937 random(7);
    for (int step = 0; step < 5000; ++step) {
        if (random() % 3 != 0) {
            const auto due = kStart + 1ms * (random() % 200);
            const int id = queue.Start(due, std::nullopt);
            // The lowest free id is handed out: with 0 and 2 taken, the next is 1.
            ASSERT_EQ(id, std::ranges::find(used, false) - used.begin());
            used[id] = true;
            expected.emplace(due, id);
        } else {
            // May hit an id not in use, where Stop must change nothing.
            const int id = static_cast<int>(random() % 1500);
            queue.Stop(id);
            used[id] = false;
            std::erase_if(expected, [&](const auto& timer) { return timer.second == id; });
        }
    }
    ASSERT_GT(queue.Count(), 1024u);
    EXPECT_FALSE(queue.FirstDue(kStart - 1ms));
    for (const auto& [due, id] : expected) {
        const auto expiry = queue.FirstDue(due);
        ASSERT_TRUE(expiry);
        ASSERT_EQ(expiry->id, id);
        queue.Finish(*expiry);
    }
    EXPECT_EQ(queue.Count(), 0u);
}

TEST(TimerQueue, ARepeatingTimerCatchesUpWithoutDrifting) {
    TimerQueue queue;
    queue.Start(kStart, 10ms);
    int expiries = 0;
    for (; const auto expiry = queue.FirstDue(kStart + 35ms); ++expiries)
        queue.Finish(*expiry);
    // Due at 0, 10, 20 and 30 ms, counted from the previous due time, not from the 35 ms asked
    // about.
    EXPECT_EQ(expiries, 4);
    EXPECT_EQ(queue.NextDue(), kStart + 40ms);
}

TEST(TimerQueue, ATimerStartedDuringAnExpirySurvivesEvenUnderTheSameId) {
    TimerQueue queue;
    queue.Start(kStart, 10ms);
    const auto expiry = queue.FirstDue(kStart);
    EXPECT_EQ(queue.Start(kStart + 2s, std::nullopt), 1);
    queue.Stop(0);
    EXPECT_EQ(queue.Start(kStart + 1s, std::nullopt), 0);
    // This expiry belongs to the stopped timer 0, so it must neither remove nor reschedule the new
    // one.
    queue.Finish(*expiry);
    EXPECT_EQ(queue.Count(), 2u);
    EXPECT_EQ(queue.NextDue(), kStart + 1s);
}

}  // namespace
}  // namespace ilumerio
