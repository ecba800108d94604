#include "platform/sound/SpinReopens.h"

#include <gtest/gtest.h>

#include <vector>

namespace ilumerio {
namespace {

struct Check {
    double second;  ///< Since the first check.
    bool spins;
    bool reopen;
};

TEST(SpinReopens, AFewInARowThenOnceInTheSpacingUntilTheStreamStopsSpinning) {
    const std::vector<Check> checks = {
        {0, false, false},
        // Held up, and each new stream starts spinning too: three at once.
        {1, true, true},
        {1.6, true, true},
        {2.2, true, true},
        {2.8, true, false},
        {20, true, false},
        // Then once in 30 s, however long it keeps spinning, and a quiet moment between counts for nothing.
        {32.3, true, true},
        {33, false, false},
        {33.6, true, false},
        {62, true, false},
        {63.6, true, true},
        {64, true, false},
        // 30 s without spinning: a new hold-up is mended at once again.
        {80, false, false},
        {93.5, false, false},
        {94, false, false},
        {95, true, true},
        {95.6, true, true},
        {96.2, true, true},
        {96.8, true, false},
    };
    SpinReopens reopens;
    const auto start = SpinReopens::Clock::now();
    for (const Check& check : checks) {
        const auto at = start + std::chrono::duration_cast<SpinReopens::Clock::duration>(
                                    std::chrono::duration<double>(check.second));
        EXPECT_EQ(reopens.Reopen(check.spins, at), check.reopen) << "at " << check.second << " s";
    }
}

}  // namespace
}  // namespace ilumerio
