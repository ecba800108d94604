#include "devices/MicLevelMeter.h"

#include <algorithm>
#include <array>
#include <complex>
#include <numbers>

namespace ilumerio {
namespace {

constexpr int kClockRate = 11025;
constexpr size_t kPoints = MicLevelMeter::kSamplesPerBuffer / 2;
constexpr int kMagnitudePerLevel = 100;
constexpr int kTopLevel = 9;

using Spectrum = std::span<std::complex<double>>;

/// A radix-2 FFT of every `stride`th sample.
void Transform(const int16_t* samples, size_t stride, Spectrum spectrum) {
    if (spectrum.size() == 1) {
        spectrum[0] = *samples;
        return;
    }
    const size_t half = spectrum.size() / 2;
    Transform(samples, 2 * stride, spectrum.first(half));
    Transform(samples + stride, 2 * stride, spectrum.last(half));

    const std::complex<double> turn = std::polar(1.0, -std::numbers::pi / static_cast<double>(half));
    std::complex<double> twiddle = 1;
    for (size_t k = 0; k < half; ++k, twiddle *= turn) {
        const std::complex<double> odd = twiddle * spectrum[half + k];
        spectrum[half + k] = spectrum[k] - odd;
        spectrum[k] += odd;
    }
}

}  // namespace

MicLevelMeter::MicLevelMeter(std::string_view deviceName, MicLevelListener* listener) {
    const auto measure = [listener](std::span<const int16_t> buffer) {
        if (listener) listener->OnMicLevel(LevelOf(buffer.first<kSamplesPerBuffer>()));
    };
    if (m_Device.openInput(deviceName, {kClockRate, 1, kSamplesPerBuffer}, measure) == SoundStatus::Ok)
        m_Device.start();
}

int MicLevelMeter::LevelOf(std::span<const int16_t, kSamplesPerBuffer> buffer) {
    std::array<std::complex<double>, kPoints> spectrum;
    Transform(buffer.data(), kSamplesPerBuffer / kPoints, spectrum);
    double strongest = 0;
    for (size_t bin = 1; bin < kPoints / 2; ++bin)
        strongest = std::max(strongest, std::abs(spectrum[bin]));
    return std::min(static_cast<int>(strongest / kPoints) / kMagnitudePerLevel, kTopLevel);
}

}  // namespace ilumerio
