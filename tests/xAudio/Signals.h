#pragma once

#include <cmath>
#include <numbers>
#include <numeric>
#include <random>

#include "xAudio/mediapath/core/Samples.h"

namespace ilumerio::test {

using Signal = std::vector<int16_t>;

inline Signal Sine(double frequency, size_t count, int rate = 8000, double amplitude = 8000) {
    Signal signal(count);
    for (size_t i = 0; i < count; ++i)
        signal[i] = static_cast<int16_t>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
    return signal;
}

/// Like a voice at 8000 Hz: harmonics of a gliding pitch, in syllables, with a little breath.
inline Signal Voice(size_t count) {
    std::minstd_rand random;
    Signal signal(count);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double time = i / 8000.0;
        phase += 2 * std::numbers::pi * (170 + 40 * std::sin(5.1 * time) + 20 * std::sin(13.7 * time)) / 8000;
        double sum = (static_cast<int>(random() % 200) - 100) / 2000.0;
        for (int harmonic = 2; harmonic < 12; ++harmonic)
            sum += std::sin(harmonic * phase) / harmonic;
        signal[i] = static_cast<int16_t>(6000 * std::abs(std::sin(9 * time)) * sum);
    }
    return signal;
}

inline double Dot(SampleView a, SampleView b) {
    double sum = 0;
    for (const int16_t *x = a.data(), *y = b.data(), *end = x + a.size(); x != end;)
        sum += *x++ * *y++;
    return sum;
}

inline double Rms(SampleView signal) {
    return std::sqrt(Dot(signal, signal) / signal.size());
}

struct Match {
    double likeness = 0;  ///< Normalised correlation, 1 for the same shape.
    size_t lag = 0;       ///< Where in `heard` the stretch starts.
};

/// The stretch of `heard` that correlates best with `wanted`, the earliest of equals.
inline Match BestMatch(SampleView heard, SampleView wanted) {
    Match best;
    for (size_t lag = 0; lag + wanted.size() <= heard.size(); ++lag) {
        const SampleView stretch = heard.subspan(lag, wanted.size());
        const double likeness = Dot(stretch, wanted) / (1 + Rms(stretch) * Rms(wanted) * wanted.size());
        if (likeness > best.likeness) best = {likeness, lag};
    }
    return best;
}

inline double Likeness(SampleView heard, SampleView wanted) {
    return BestMatch(heard, wanted).likeness;
}

}  // namespace ilumerio::test
