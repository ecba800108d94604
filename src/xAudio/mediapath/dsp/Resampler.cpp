/*
 * Steps a fixed-point clock through the input frame and interpolates a value at each tick. Linear
 * mode looks at the current frame alone. The filter modes put the frame behind older input, weigh
 * the samples on both sides of the tick with a windowed-sinc table, and keep the buffer's tail for
 * the next call. One object therefore serves one stream, with its frames in order.
 */
#include "xAudio/mediapath/dsp/Resampler.h"

#include <cmath>
#include <numbers>

namespace ilumerio {
namespace {

// Time runs in 1/32768 of an input sample, and a place in the table in 1/128 of an entry.
constexpr uint32_t kPhaseBits = 15;
constexpr uint32_t kPhaseOne = 1 << kPhaseBits;
constexpr uint32_t kEntryBits = 7;
constexpr uint32_t kEntryOne = 1 << kEntryBits;
constexpr size_t kEntriesPerCrossing = 256;
constexpr double kRollOff = 0.9;

}  // namespace

/// One wing of a Kaiser-windowed low-pass, with the differences between its entries.
struct Resampler::Filter {
    Filter(size_t zeroCrossings, double beta, int outputScale) : crossings(zeroCrossings), scale(outputScale) {
        const size_t size = crossings * kEntriesPerCrossing;
        for (size_t i = 0; i < size; ++i) {
            const double angle = std::numbers::pi * kRollOff * static_cast<double>(i) / kEntriesPerCrossing;
            const double place = static_cast<double>(i) / static_cast<double>(size - 1);
            const double window =
                std::cyl_bessel_i(0, beta * std::sqrt(1 - place * place)) / std::cyl_bessel_i(0, beta);
            // The centre is set to 1 by hand, since sin(0)/0 has no value.
            values.push_back(static_cast<int16_t>(std::lround(INT16_MAX * window * (i ? std::sin(angle) / angle : 1))));
        }
        // Stored differences spare a subtraction per coefficient; the last one leads down to zero.
        for (size_t i = 0; i < size; ++i)
            differences.push_back(static_cast<int16_t>((i + 1 < size ? values[i + 1] : 0) - values[i]));
    }

    // The tables are built once, on first use, and shared read-only by all resamplers of that
    // quality.
    static const Filter* For(ResamplerQuality quality) {
        static const Filter small(6, 6, 13128);
        static const Filter large(32, 9, 14746);
        return quality == ResamplerQuality::Linear        ? nullptr
               : quality == ResamplerQuality::SmallFilter ? &small
                                                          : &large;
    }

    size_t crossings;
    int scale;
    std::vector<int16_t> values;
    std::vector<int16_t> differences;
};

Resampler::Resampler(ResamplerQuality quality, int rateIn, int rateOut, size_t samplesPerFrame)
    : m_Filter(Filter::For(quality)) {
    const double factor = static_cast<double>(rateOut) / rateIn;
    m_TimeStep = static_cast<uint32_t>(std::lround(kPhaseOne / factor));
    if (!m_Filter) return;

    // Going down, the filter is stretched so that it cuts at the new rate's limit.
    const double narrowing = std::min(factor, 1.0);
    m_TableStep = static_cast<uint32_t>(std::lround(narrowing * kEntriesPerCrossing * kEntryOne));
    // A stretched filter sums more samples, so its gain shrinks to match: at half the rate, twice
    // as many samples count half as much.
    m_Scale = std::lround(m_Filter->scale * narrowing);
    // The reach of one wing in input samples, with a margin. From 16000 to 8000 Hz with 6
    // crossings this gives 14, while a wing spans 12.
    m_History = static_cast<size_t>(static_cast<double>(m_Filter->crossings + 1) / narrowing);
    m_Buffer.resize(2 * m_History + samplesPerFrame);
}

void Resampler::run(SampleView input, Samples output) {
    if (m_Filter) std::ranges::copy(input, Samples(m_Buffer).last(input.size()).begin());
    const size_t last = input.size() - 1;
    // Time starts at zero for each frame, so the rounding of the step cannot add up over a call.
    uint64_t time = 0;
    for (int16_t& sample : output) {
        const size_t index = std::min<size_t>(time >> kPhaseBits, last);
        const auto phase = static_cast<uint32_t>(time % kPhaseOne);
        if (m_Filter) {
            // New input begins two histories in, but reading begins one history in. That leaves a
            // full history on either side of every tick, and is what makes the output lag.
            sample = filtered(&m_Buffer[m_History + index], phase);
        } else {
            // Past the last sample there is no neighbour, so it is repeated. From 8000 to 16000 Hz
            // the phase alternates between 0 and one half, giving a sample and then the mean of
            // two.
            const int64_t sum =
                int64_t{phase} * input[std::min(index + 1, last)] + int64_t{kPhaseOne - phase} * input[index];
            sample = Saturate((sum + kPhaseOne / 2) >> kPhaseBits);
        }
        time += m_TimeStep;
    }
    // Source and target may overlap; copying forward to a lower address keeps that correct.
    if (m_Filter) std::ranges::copy(Samples(m_Buffer).last(2 * m_History), m_Buffer.begin());
}

int16_t Resampler::filtered(const int16_t* sample, uint32_t phase) const {
    // At phase 0 the left wing starts on the table's centre and the right one a whole sample away,
    // so the centre counts once.
    const int64_t sum = wing(sample, -1, phase) + wing(sample + 1, 1, kPhaseOne - phase);
    // Coefficients carry 15 fractional bits and the scale 14; the shifts by 14 in `wing`, then 2
    // and 13 here, remove all 29.
    return Saturate(((sum >> 2) * m_Scale + (1 << 12)) >> 13);
}

int64_t Resampler::wing(const int16_t* sample, ptrdiff_t direction, uint32_t phase) const {
    const int16_t* values = m_Filter->values.data();
    const int16_t* differences = m_Filter->differences.data();
    const size_t end = (m_Filter->values.size() - (direction > 0 ? 1 : 0)) * kEntryOne;
    int64_t sum = 0;
    // A step moves one input sample away from the tick, which is 256 entries, or fewer when the
    // filter is stretched.
    for (size_t place = phase * m_TableStep >> kPhaseBits; place < end; place += m_TableStep, sample += direction) {
        const size_t entry = place >> kEntryBits;
        const int coefficient =
            values[entry] + (differences[entry] * static_cast<int>(place % kEntryOne) >> kEntryBits);
        sum += (coefficient * *sample + (1 << 13)) >> 14;
    }
    return sum;
}

}  // namespace ilumerio
