#include "platform/sound/SpinReopens.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace ilumerio {
namespace {

/// Checks half a second apart from `from`, one a character: '.' finds the stream blocking, 's' spinning, and 'R'
/// spinning with the stream to be opened anew. '|' is a new stream of the device, between two checks.
struct Stretch {
    double from;
    std::string_view checks;
};

void Expect(const std::vector<Stretch>& stretches) {
    SpinReopens reopens;
    const auto start = SpinReopens::Clock::now();
    for (const Stretch& stretch : stretches) {
        double second = stretch.from;
        for (const char check : stretch.checks) {
            if (check == '|') {
                reopens.NewStream();
                continue;
            }
            const auto at =
                start + std::chrono::duration_cast<SpinReopens::Clock::duration>(std::chrono::duration<double>(second));
            EXPECT_EQ(reopens.Reopen(check != '.', at), check == 'R') << "at " << second << " s";
            second += 0.5;
        }
    }
}

TEST(SpinReopens, AFewInARowThenOnceInTheSpacingUntilTheStreamStopsSpinning) {
    Expect({
        {0, "."},
        // Held up, and each new stream starts spinning too: three, each once its spin has lasted four checks.
        {1, "sssR|sssR|sssR|ssss"},
        {20, "s"},
        // Then once in 30 s from the last, however long it keeps spinning, and a quiet moment between counts for
        // nothing.
        {36, "sR|s.ss"},
        {65, "sssR|s"},
        // 30 s without spinning: a new hold-up is mended as soon as it has lasted again.
        {80, "."},
        {97, "."},
        {99, "sssR|sssR|sssR|ssss"},
    });
}

TEST(SpinReopens, ASpinThatEndsByItselfLeavesTheStreamAsItWas) {
    Expect({
        {0, ".s.ss.sss."},
        {10, "sss.sss.sss.s..sss."},
        // A spin that a new stream inherits from nothing: its own begins again.
        {20, "ss|ss|sss.sssR"},
    });
}

}  // namespace
}  // namespace ilumerio
