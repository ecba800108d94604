#pragma once

#include "xAudio/mediapath/core/Samples.h"

namespace ilumerio {

/// What one port hears in one cycle: the average of its sources, each weighted by its loudness, which cannot clip.
class Mix {
public:
    explicit Mix(size_t samplesPerFrame) : m_First(samplesPerFrame), m_Sums(samplesPerFrame) {}

    void clear() { m_SourceCount = m_LevelSum = 0; }
    bool empty() const { return m_SourceCount == 0; }

    /// `level` is not 0.
    void add(SampleView frame, uint32_t level);

    /// Silence when it is empty.
    Samples result();

private:
    void accumulate(SampleView frame, uint32_t level);

    std::vector<int16_t> m_First;  ///< A lone source, which is the usual case, is only copied.
    std::vector<uint32_t> m_Sums;
    uint32_t m_SourceCount = 0;
    uint32_t m_LevelSum = 0;
};

}  // namespace ilumerio
