#include <gtest/gtest.h>

#include "sharing/viewer/ButtonEmulation.h"

namespace ilumerio::sharing {
namespace {

using namespace std::chrono_literals;

/// A pointer event at a time, or with no event the check for a press that has waited long enough.
struct Step {
    std::chrono::milliseconds at;
    std::optional<PointerEvent> event;
};

struct EmulationCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<PointerEvent> sent;
};

TEST(ButtonEmulation, MakesAMiddleButtonOfLeftAndRightPressedTogether) {
    const Point at{10, 10};
    const EmulationCase cases[] = {
        {"the other button within the time",
         {{0ms, {{kLeft, at}}}, {99ms, {{kLeft | kRight, at}}}, {200ms, {{kRight, at}}}, {210ms, {{0, at}}}},
         {{kMiddle, at}, {kMiddle, at}, {0, at}}},
        {"the other button too late",
         {{0ms, {{kRight, at}}}, {99ms, {}}, {100ms, {}}, {101ms, {{kLeft | kRight, at}}}},
         {{kRight, at}, {kLeft | kRight, at}}},
        {"a small movement, then a larger one",
         {{0ms, {{kLeft, at}}}, {10ms, {{kLeft, {14, 6}}}}, {20ms, {{kLeft, {15, 10}}}}},
         {{0, {14, 6}}, {kLeft, at}, {kLeft, {15, 10}}}},
        {"a quick click", {{0ms, {{kLeft, at}}}, {30ms, {{0, at}}}}, {{kLeft, at}, {0, at}}},
    };
    for (const EmulationCase& each : cases) {
        ButtonEmulation emulation;
        const Clock::time_point start = Clock::now();
        std::vector<PointerEvent> sent;
        for (const Step& step : each.steps) {
            if (step.event) {
                std::ranges::copy(emulation.OnPointer(*step.event, start + step.at), std::back_inserter(sent));
            } else if (const auto expired = emulation.TakeExpired(start + step.at)) {
                sent.push_back(*expired);
            }
        }
        EXPECT_EQ(sent, each.sent) << each.name;
    }
}

}  // namespace
}  // namespace ilumerio::sharing
