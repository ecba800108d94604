#include "platform/sound/SpinResponse.h"

#include <gtest/gtest.h>

#include <vector>

namespace ilumerio {
namespace {

using Step = SpinResponse::Step;

struct Window {
    double second;  ///< Since the first window.
    double share;   ///< Of each period, taken in the wait between periods.
    Step step;
    bool outOfRealtime;
};

SpinResponse::Clock::time_point At(SpinResponse::Clock::time_point start, double second) {
    return start + std::chrono::duration_cast<SpinResponse::Clock::duration>(std::chrono::duration<double>(second));
}

TEST(SpinResponse, ASpinStaysRealtimeWhileItMayBeMendedAndLeavesItWhileReopensAreRationed) {
    const std::vector<Window> windows = {
        {0, 0.004, Step::None, false},
        // A short spin, as a hold-up of the sound server leaves, ends by itself: real-time throughout.
        {1, 0.07, Step::None, false},
        {1.5, 0.005, Step::None, false},
        // A spin that lasts four windows is mended, real-time until then; three reopens in a row.
        {2, 0.96, Step::None, false},
        {2.5, 0.96, Step::None, false},
        {3, 0.96, Step::None, false},
        {3.5, 0.96, Step::Reopen, false},
        {4, 0.96, Step::None, false},
        {4.5, 0.96, Step::None, false},
        {5, 0.96, Step::None, false},
        {5.5, 0.96, Step::Reopen, false},
        {6, 0.96, Step::None, false},
        {6.5, 0.96, Step::None, false},
        {7, 0.96, Step::None, false},
        {7.5, 0.96, Step::Reopen, false},
        // The next would be refused: out of real time at its first window, and kept there while it spins, starved as it
        // may be.
        {8, 0.96, Step::LeaveRealtime, true},
        {8.5, 0.03, Step::None, true},
        // Under the share that tells a real-time thread, yet over the one asked out of real time.
        {9, 0.016, Step::None, true},
        // A window in which it blocked: real-time again, and out at once should it spin again while rationed.
        {9.5, 0.006, Step::BackToRealtime, false},
        {10, 0.96, Step::LeaveRealtime, true},
        {10.5, 0.01, Step::BackToRealtime, false},
        // Real-time, a small share is no spin.
        {11, 0.03, Step::None, false},
        // Held out of real time until the spacing lets the stream be opened anew, 30 s after the last.
        {20, 0.5, Step::LeaveRealtime, true},
        {36, 0.2, Step::None, true},
        {37, 0.2, Step::None, true},
        {38, 0.2, Step::Reopen, true},
    };
    SpinResponse response;
    const auto start = SpinResponse::Clock::now();
    for (const Window& window : windows) {
        EXPECT_EQ(response.After(window.share, At(start, window.second)), window.step)
            << "at " << window.second << " s";
        EXPECT_EQ(response.OutOfRealtime(), window.outOfRealtime) << "at " << window.second << " s";
    }
}

TEST(SpinResponse, ANewThreadStartsRealtimeAndOneTakenOutByItsWatchIsHeldAsOut) {
    SpinResponse response;
    const auto start = SpinResponse::Clock::now();
    double second = 0;
    for (int reopen = 0; reopen < SpinReopens::kInARow; ++reopen) {
        for (int check = 1; check < SpinReopens::kSpinningChecks; ++check, second += 0.5)
            ASSERT_EQ(response.After(1, At(start, second)), Step::None);
        ASSERT_EQ(response.After(1, At(start, second)), Step::Reopen);
        second += 0.5;
        response.NewThread();
    }
    ASSERT_EQ(response.After(1, At(start, second)), Step::LeaveRealtime);
    // An overrun's restart gives the stream a new thread while the reopens are still rationed: the thread is real-time,
    // so a share that a starved thread would take tells it nothing, and a spin puts it out of real time again.
    response.NewThread();
    EXPECT_EQ(response.After(0.03, At(start, second + 1)), Step::None);
    EXPECT_EQ(response.After(0.9, At(start, second + 1.5)), Step::LeaveRealtime);
    // Taken out of real time by its watch, it is held to the lower share, and comes back once it blocks.
    response.NewThread();
    response.LeftRealtime();
    EXPECT_EQ(response.After(0.03, At(start, second + 2)), Step::None);
    EXPECT_EQ(response.After(0.005, At(start, second + 2.5)), Step::BackToRealtime);
}

TEST(SpinResponse, ASpinCarriedOverFromTheThreadBeforeCountsForNothing) {
    // A new thread's spin is its own: three spinning windows of the thread before and one of the new one are no spin
    // that has lasted.
    SpinResponse response;
    const auto start = SpinResponse::Clock::now();
    for (int check = 1; check < SpinReopens::kSpinningChecks; ++check)
        ASSERT_EQ(response.After(1, At(start, 0.5 * check)), Step::None);
    response.NewThread();
    EXPECT_EQ(response.After(1, At(start, 2)), Step::None);
    EXPECT_FALSE(response.OutOfRealtime());
}

}  // namespace
}  // namespace ilumerio
