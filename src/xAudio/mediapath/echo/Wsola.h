#pragma once

#include "xAudio/mediapath/core/Samples.h"

namespace ilumerio {

/// Stretches and shrinks mono speech without changing its pitch: waveform-similarity overlap-add.
class Wsola {
public:
    Wsola(int clockRate, size_t samplesPerFrame);

    /// Takes a frame and puts in its place the stream as it was 5 ms earlier.
    void save(Samples frame);

    /// Makes up the next frame by repeating pitch periods. False when it cannot.
    bool generate(Samples frame);

    /// Cuts whole pitch periods, about `count` samples, out of `run`; returns by how much it is shorter.
    size_t discard(Samples run, size_t count) const;

private:
    enum class Tie { First, Last };

    size_t findPitch(SampleView run, size_t pattern, size_t from, size_t to, Tie tie) const;
    void overlapAdd(Samples fadingOut, SampleView fadingIn) const;
    void expand(size_t needed);
    bool release(Samples frame);

    const size_t m_FrameSize;
    const size_t m_HistorySize;
    const size_t m_Overlap;
    std::vector<float> m_Window;  ///< The rising half of a Hann window.
    SampleQueue m_Stream;         ///< History that has been released, then what has not.
};

}  // namespace ilumerio
