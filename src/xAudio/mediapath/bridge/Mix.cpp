/*
 * Averages one cycle's sources by loudness and queues finished mixes in a ring. The first source
 * is only copied; a second one makes `add` fold both into the sums, which `result` divides by the
 * total level.
 */
#include "xAudio/mediapath/bridge/Mix.h"

#include <utility>

namespace ilumerio {
namespace {

/// Makes samples unsigned.
constexpr int kOffset = 32768;

}  // namespace

void Mix::add(SampleView frame, uint32_t level) {
    if (m_SourceCount == 0) {
        std::ranges::copy(frame, m_First.begin());
    } else {
        if (m_SourceCount == 1) {
            std::ranges::fill(m_Sums, 0);
            // `m_LevelSum` is still the first source's level alone here, because it grows only at
            // the end of `add`.
            accumulate(m_First, m_LevelSum);
        }
        accumulate(frame, level);
    }
    ++m_SourceCount;
    m_LevelSum += level;
}

void Mix::accumulate(SampleView frame, uint32_t level) {
    // Sums fit 32 bits while the levels total at most 65537.
    for (size_t i = 0; i < m_Sums.size(); ++i)
        m_Sums[i] += static_cast<uint32_t>(frame[i] + kOffset) * level;
}

Samples Mix::result() {
    if (m_SourceCount == 0) std::ranges::fill(m_First, 0);
    if (m_SourceCount > 1) {
        std::ranges::transform(m_Sums, m_First.begin(), [this](uint32_t sum) {
            // Samples 1000 at level 1 and 4000 at level 3 sum to 144072; / 4 - 32768 gives 3250.
            return static_cast<int16_t>(static_cast<int>(sum / m_LevelSum) - kOffset);
        });
    }
    return m_First;
}

void MixQueue::push(Mix& mix) {
    std::swap(m_Ring[(m_First + m_Count++) % m_Ring.size()], mix);
    mix.clear();
}

void MixQueue::pop(Mix& mix) {
    std::swap(mix, m_Ring[m_First]);
    m_First = (m_First + 1) % m_Ring.size();
    --m_Count;
}

}  // namespace ilumerio
