#pragma once

#include <array>
#include <mutex>

#include "xAudio/mediapath/core/MediaPort.h"

namespace ilumerio {

struct Tone {
    int frequency1 = 0;
    int frequency2 = 0;  ///< 0 for a single tone.
    int onMs = 100;
    int offMs = 100;
    int volume = 16383;
};

/// Plays a queue of tones. Any thread may call.
class ToneGenerator final : public MediaPort {
public:
    static constexpr size_t kMaxTones = 32;

    explicit ToneGenerator(const PortFormat& format) : MediaPort({format, "tones"}) {}

    // These queue everything or nothing.
    AudioStatus play(std::span<const Tone> tones);
    AudioStatus playDigits(std::string_view digits);

    /// Empties the queue.
    void rewind();

    AudioStatus getFrame(AudioFrame& frame) override;

private:
    /// A sine by two multiplications a sample.
    class Oscillator {
    public:
        Oscillator() = default;
        Oscillator(int frequency, int volume, int clockRate);
        int next();

    private:
        double m_Coefficient = 0;
        double m_X = 0;
        double m_Y = 0;
    };

    int16_t nextSample();

    std::mutex m_Mutex;
    std::vector<Tone> m_Tones;
    size_t m_Position = 0;  ///< In the first tone.
    std::array<Oscillator, 2> m_Oscillators;
};

}  // namespace ilumerio
