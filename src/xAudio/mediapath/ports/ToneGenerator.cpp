/*
 * Turns queued tones, or keypad digits translated into tone pairs, into samples. Callers add to
 * the queue while getFrame consumes it from the front, sample by sample; the mutex guards the
 * queue, the position and the oscillators. nextSample takes no lock itself and relies on getFrame
 * holding it.
 */
#include "xAudio/mediapath/ports/ToneGenerator.h"

#include <cmath>
#include <numbers>

#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

// The index divided by 4 is the row and the remainder is the column: '5' is at index 5, so row 1
// and column 1 give 770 and 1336 Hz.
constexpr std::string_view kKeypad = "123a456b789c*0#d";
constexpr std::array kRowFrequencies{697, 770, 852, 941};
constexpr std::array kColumnFrequencies{1209, 1336, 1477, 1633};

}  // namespace

ToneGenerator::Oscillator::Oscillator(int frequency, int volume, int clockRate)
    : m_Coefficient(2 * std::sin(std::numbers::pi * frequency / clockRate)), m_X(std::abs(volume)) {}

// m_Y is fed the m_X just updated, which keeps the swing from growing or dying away. Its peak is
// volume / cos(pi * frequency / clockRate), about 1.41 times the volume for 2000 Hz at 8000, so
// loud tones need the saturation.
int ToneGenerator::Oscillator::next() {
    m_X -= m_Coefficient * m_Y;
    m_Y += m_Coefficient * m_X;
    return Saturate(m_X);
}

AudioStatus ToneGenerator::play(std::span<const Tone> tones) {
    const std::lock_guard lock(m_Mutex);
    if (m_Tones.size() + tones.size() > kMaxTones) return AudioStatus::TooMany;
    m_Tones.insert(m_Tones.end(), tones.begin(), tones.end());
    return AudioStatus::Ok;
}

AudioStatus ToneGenerator::playDigits(std::string_view digits) {
    std::vector<Tone> tones;
    for (const char digit : ToLower(digits)) {
        const size_t key = kKeypad.find(digit);
        if (key == std::string_view::npos) return AudioStatus::BadDigit;
        tones.push_back({kRowFrequencies[key / 4], kColumnFrequencies[key % 4]});
    }
    return play(tones);
}

void ToneGenerator::rewind() {
    const std::lock_guard lock(m_Mutex);
    m_Tones.clear();
    m_Position = 0;
}

AudioStatus ToneGenerator::getFrame(AudioFrame& frame) {
    const std::lock_guard lock(m_Mutex);
    frame.type = m_Tones.empty() ? FrameType::None : FrameType::Audio;
    if (m_Tones.empty()) return AudioStatus::Ok;
    const auto channels = static_cast<size_t>(info().channelCount);
    for (size_t i = 0; i < frame.samples.size(); i += channels)
        std::ranges::fill(frame.samples.subspan(i, channels), nextSample());
    return AudioStatus::Ok;
}

int16_t ToneGenerator::nextSample() {
    // The queue can run out within a frame, whose remaining samples are then silence.
    if (m_Tones.empty()) return 0;
    const Tone& tone = m_Tones.front();
    const int rate = info().clockRate;
    if (m_Position == 0) m_Oscillators = {{{tone.frequency1, tone.volume, rate}, {tone.frequency2, tone.volume, rate}}};

    int sample = 0;
    if (m_Position < SamplesIn(tone.onMs, rate)) {
        sample = m_Oscillators[0].next();
        if (tone.frequency2 != 0) sample = (sample + m_Oscillators[1].next()) >> 1;
    }
    // At 8000 Hz a default tone sounds for 800 samples and goes after 1600. The erase invalidates
    // the reference to it, so nothing below may use it.
    if (++m_Position >= SamplesIn(tone.onMs, rate) + SamplesIn(tone.offMs, rate)) {
        m_Tones.erase(m_Tones.begin());
        m_Position = 0;
    }
    return static_cast<int16_t>(sample);
}

}  // namespace ilumerio
