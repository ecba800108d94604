/*
 * Fills gaps in speech and shortens runs of it by repeating or cutting stretches where the
 * waveform resembles itself. The stream holds released history, then at least one overlap of
 * unreleased samples, which an expansion can still fade into its repetition. Both save and
 * generate hand out the frame behind the history through release, while discard works only on the
 * caller's samples.
 */
#include "xAudio/mediapath/echo/Wsola.h"

#include <cmath>
#include <numbers>

namespace ilumerio {
namespace {

constexpr int kOverlapMs = 5;
constexpr size_t kFramesKept = 6;

}  // namespace

Wsola::Wsola(int clockRate, size_t samplesPerFrame)
    : m_FrameSize(samplesPerFrame),
      m_HistorySize(samplesPerFrame * 3 / 2),
      m_Overlap(std::min(samplesPerFrame, SamplesIn(kOverlapMs, clockRate))),
      m_Stream(kFramesKept * samplesPerFrame) {
    for (size_t i = 0; i < m_Overlap; ++i) {
        const double angle = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(2 * m_Overlap - 1);
        m_Window.push_back(static_cast<float>(0.5 - 0.5 * std::cos(angle)));
    }
    // The stream never gets shorter than this. With 160-sample frames at 8000 Hz it is 240 + 40 =
    // 280; save makes it 440, just what release needs, and release brings it back to 280.
    m_Stream.appendSilence(m_HistorySize + m_Overlap);
}

void Wsola::save(Samples frame) {
    if (m_Stream.room() < m_FrameSize) return;
    m_Stream.append(frame);
    release(frame);
}

bool Wsola::generate(Samples frame) {
    const size_t wanted = m_HistorySize + m_FrameSize + 2 * m_Overlap;
    if (m_Stream.size() < wanted) expand(wanted - m_Stream.size());
    return release(frame);
}

bool Wsola::release(Samples frame) {
    if (m_Stream.size() < m_HistorySize + m_FrameSize + m_Overlap) return false;
    std::ranges::copy(m_Stream.content().subspan(m_HistorySize, m_FrameSize), frame.begin());
    m_Stream.dropFront(m_FrameSize);
    return true;
}

void Wsola::expand(size_t needed) {
    for (size_t generated = 0; generated < needed;) {
        const Samples run = m_Stream.content();
        const size_t tail = run.size() - m_Overlap;
        const size_t match = findPitch(run, tail, tail - m_HistorySize, tail - m_FrameSize / 2, Tie::First);
        const size_t period = tail - match;
        // Without room for a whole period the stream stays as it is, and release then decides
        // whether there is enough for a frame.
        if (period > m_Stream.room()) return;
        // Appended before the fade, so the new end keeps its original samples. They continue from
        // match + m_Overlap, where the faded stretch leaves off.
        m_Stream.append(run.last(period));
        overlapAdd(run.subspan(tail), run.subspan(match));
        generated += period;
    }
}

// The search starts at the count still to go, so one pass is enough: for 80 with 160-sample frames
// it cuts 80 to 239 samples. A run no longer than m_Overlap + count is left whole, and 0 is
// returned.
size_t Wsola::discard(Samples run, size_t count) const {
    size_t deleted = 0;
    while (deleted < count && run.size() > m_Overlap + count) {
        const size_t from = count - deleted;
        const size_t match = findPitch(run, 0, from, std::min(from + m_FrameSize, run.size() - m_Overlap), Tie::Last);
        overlapAdd(run, run.subspan(match));
        std::ranges::copy(run.subspan(match + m_Overlap), run.subspan(m_Overlap).begin());
        run = run.first(run.size() - match);
        deleted += match;
    }
    return deleted;
}

/// The place in [from, to) that is most like the samples at `pattern`.
size_t Wsola::findPitch(SampleView run, size_t pattern, size_t from, size_t to, Tie tie) const {
    size_t best = from;
    // Starting at 0 keeps a negative correlation from winning. In pure silence all places tie at
    // 0, so expand gets the first and discard the last, the longest period for both.
    int64_t bestCorrelation = 0;
    for (size_t place = from; place < to; ++place) {
        int64_t correlation = 0;
        for (size_t i = 0; i < m_Overlap; ++i)
            correlation += run[pattern + i] * run[place + i];
        if (correlation > bestCorrelation || (correlation == bestCorrelation && tie == Tie::Last)) {
            bestCorrelation = correlation;
            best = place;
        }
    }
    return best;
}

void Wsola::overlapAdd(Samples fadingOut, SampleView fadingIn) const {
    for (size_t i = 0; i < m_Overlap; ++i)
        fadingOut[i] = Saturate(fadingOut[i] * m_Window[m_Overlap - 1 - i] + fadingIn[i] * m_Window[i]);
}

}  // namespace ilumerio
