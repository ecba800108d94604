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

/// Mixes that wait their turn, oldest first, in a ring of a fixed size. They are swapped in and out, so that it never
/// allocates.
class MixQueue {
public:
    MixQueue(size_t capacity, size_t samplesPerFrame) : m_Ring(capacity, Mix(samplesPerFrame)) {}

    bool empty() const { return m_Count == 0; }
    bool full() const { return m_Count == m_Ring.size(); }

    /// Takes `mix` in, and leaves it empty. The queue is not full.
    void push(Mix& mix);
    /// Puts the oldest into `mix`. The queue is not empty.
    void pop(Mix& mix);

private:
    std::vector<Mix> m_Ring;
    size_t m_First = 0;
    size_t m_Count = 0;
};

}  // namespace ilumerio
