#pragma once

#include "xAudio/mediapath/core/Samples.h"

namespace ilumerio {

enum class ResamplerQuality { Linear, SmallFilter, LargeFilter };

/// Converts mono frames of one size from one rate to another, by band-limited interpolation in fixed point.
class Resampler {
public:
    Resampler(ResamplerQuality quality, int rateIn, int rateOut, size_t samplesPerFrame);

    /// `input` is one frame, and `output` as long in time.
    void run(SampleView input, Samples output);

    /// How far the output lags, in input samples.
    size_t delay() const { return m_History; }

    struct Filter;

private:
    int16_t filtered(const int16_t* sample, uint32_t phase) const;
    int64_t wing(const int16_t* sample, ptrdiff_t direction, uint32_t phase) const;

    const Filter* m_Filter;  ///< Null for linear interpolation.
    uint32_t m_TimeStep = 0;
    uint32_t m_TableStep = 0;
    int64_t m_Scale = 0;
    size_t m_History = 0;
    std::vector<int16_t> m_Buffer;  ///< Twice the history, then the frame.
};

}  // namespace ilumerio
