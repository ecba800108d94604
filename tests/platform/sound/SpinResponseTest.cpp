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

TEST(SpinResponse, ASpinThatMayNotBeReopenedLeavesRealtimeUntilAWindowWithoutOne) {
    const std::vector<Window> windows = {
        {0, 0.004, Step::None, false},
        // Three reopens in a row, each new thread real-time from its start.
        {1, 0.96, Step::Reopen, false},
        {1.5, 0.96, Step::Reopen, false},
        {2, 0.96, Step::Reopen, false},
        // The fourth is refused: out of real time at once, and kept there while it spins, starved as it may be.
        {2.5, 0.96, Step::LeaveRealtime, true},
        {3, 0.03, Step::None, true},
        {3.5, 0.02, Step::None, true},
        // Under the share that tells a real-time thread, yet over the one asked out of real time.
        {4, 0.016, Step::None, true},
        // A window in which it blocked: real-time again, and out at once should it spin again.
        {4.5, 0.006, Step::BackToRealtime, false},
        {5, 0.96, Step::LeaveRealtime, true},
        {5.5, 0.01, Step::BackToRealtime, false},
        // Real-time, a small share is no spin.
        {6, 0.03, Step::None, false},
        // Held out of real time until the spacing lets the stream be opened anew.
        {20, 0.5, Step::LeaveRealtime, true},
        {31.5, 0.2, Step::None, true},
        {32.5, 0.2, Step::Reopen, true},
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
    for (int reopen = 0; reopen < SpinReopens::kInARow; ++reopen)
        ASSERT_EQ(response.After(1, At(start, reopen)), Step::Reopen);
    ASSERT_EQ(response.After(1, At(start, 3)), Step::LeaveRealtime);
    // An overrun's restart gives the stream a new thread while the reopens are still rationed: the thread is real-time,
    // so a share that a starved thread would take tells it nothing, and a spin puts it out of real time again.
    response.NewThread();
    EXPECT_EQ(response.After(0.03, At(start, 4)), Step::None);
    EXPECT_EQ(response.After(0.9, At(start, 4.5)), Step::LeaveRealtime);
    // Taken out of real time by its watch, it is held to the lower share, and comes back once it blocks.
    response.NewThread();
    response.LeftRealtime();
    EXPECT_EQ(response.After(0.03, At(start, 5)), Step::None);
    EXPECT_EQ(response.After(0.005, At(start, 5.5)), Step::BackToRealtime);
}

}  // namespace
}  // namespace ilumerio
