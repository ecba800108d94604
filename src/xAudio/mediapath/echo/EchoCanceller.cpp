/*
 * Takes the loudspeaker's sound out of microphone frames, either by subtracting an echo learned by
 * Speex or by turning the microphone down. The owner hands played frames to playback and recorded
 * ones to capture, which changes them in place. When cancelling, the front of a fixed-length queue
 * is the reference for the recorded frame, and the delay buffer refills its end. When suppressing,
 * playback only sets a deadline that capture compares with the clock.
 */
#include "xAudio/mediapath/echo/EchoCanceller.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include "platform/system/Clock.h"
#include "platform/system/Handle.h"
#include "xAudio/mediapath/dsp/SilenceDetector.h"
#include "xAudio/mediapath/echo/DelayBuffer.h"

namespace ilumerio {
namespace {

/// Played frames become references after a fixed run of latency frames and the delay buffer.
class SpeexEchoCanceller final : public EchoCanceller {
public:
    // The latency is cut down to whole frames, but at least one: at 8000 Hz with 160-sample
    // frames, 50 ms is 400 samples and gives a queue of 320.
    SpeexEchoCanceller(const PortFormat& format, const EchoParams& params)
        : m_Echo(speex_echo_state_init(static_cast<int>(format.samplesPerFrame),
                                       static_cast<int>(SamplesIn(params.tailMs, format.clockRate)))),
          m_Preprocessor(speex_preprocess_state_init(static_cast<int>(format.samplesPerFrame), format.clockRate)),
          m_LatencyFrames(format.samplesPerFrame *
                          std::max<size_t>(SamplesIn(params.latencyMs, format.clockRate) / format.samplesPerFrame, 1)),
          m_DelayBuffer(format.clockRate, format.samplesPerFrame, kMaxDelayFrames),
          m_Work(format.samplesPerFrame) {
        // Speex starts an echo state at 8000 Hz, so the real rate has to be set. The call takes a
        // pointer, hence the local copy.
        int clockRate = format.clockRate;
        speex_echo_ctl(m_Echo.get(), SPEEX_ECHO_SET_SAMPLING_RATE, &clockRate);
        speex_preprocess_ctl(m_Preprocessor.get(), SPEEX_PREPROCESS_SET_ECHO_STATE, m_Echo.get());
    }

    void playback(SampleView frame) override {
        // Checked before the frame is queued: with five latency frames, the sixth call is the
        // first to find the queue full, and its frame goes to the delay buffer. Capture therefore
        // never draws on a buffer that was given nothing.
        m_LatencyReady = m_LatencyFrames.room() == 0;
        if (m_LatencyReady) {
            m_DelayBuffer.put(frame);
        } else {
            m_LatencyFrames.append(frame);
        }
    }

    void capture(Samples frame) override {
        if (!m_LatencyReady) return;
        // What is sent is the echo-cancelled frame of this very period. The preprocessor sees no frame: its windows
        // overlap by one, so its output would leave a frame late, and nothing reads the estimates it would keep (nor
        // does keeping them change the canceller's output by a sample).
        speex_echo_cancellation(m_Echo.get(), frame.data(), m_LatencyFrames.content().data(), m_Work.data());
        std::ranges::copy(m_Work, frame.begin());
        // Dropping first makes room in the full queue. Refilling it by the same amount keeps
        // m_LatencyReady true once it is set.
        m_LatencyFrames.dropFront(frame.size());
        m_DelayBuffer.get(m_LatencyFrames.grow(frame.size()));
    }

private:
    static constexpr size_t kMaxDelayFrames = 17;

    Handle<SpeexEchoState, speex_echo_state_destroy> m_Echo;
    // Declared after m_Echo so that it is destroyed first, as it was given a pointer to that
    // state.
    Handle<SpeexPreprocessState, speex_preprocess_state_destroy> m_Preprocessor;
    SampleQueue m_LatencyFrames;
    bool m_LatencyReady = false;
    DelayBuffer m_DelayBuffer;
    std::vector<int16_t> m_Work;
};

class EchoSuppressor final : public EchoCanceller {
public:
    EchoSuppressor(const PortFormat& format, const EchoParams& params)
        : m_FarEnd(format.clockRate, format.samplesPerFrame), m_HoldTime(params.tailMs + params.latencyMs) {
        m_FarEnd.setParams(kChangeMs, kChangeMs, kRecalcMs);
    }

    void playback(SampleView frame) override {
        // Each frame not found silent moves the deadline: with a tail of 100 ms and a latency of
        // 50 ms, the microphone stays down until 150 ms after the last one.
        if (!m_FarEnd.detect(frame)) m_HoldUntil = Clock::now() + m_HoldTime;
    }

    void capture(Samples frame) override {
        if (Clock::now() >= m_HoldUntil) return;
        // The shift keeps the sign: 32767 becomes 15 and -32768 becomes -16.
        for (int16_t& sample : frame)
            sample = static_cast<int16_t>(sample >> kAttenuationBits);
    }

private:
    static constexpr int kChangeMs = 100;
    static constexpr int kRecalcMs = 2000;
    static constexpr int kAttenuationBits = 11;

    SilenceDetector m_FarEnd;
    const std::chrono::milliseconds m_HoldTime;
    Clock::time_point m_HoldUntil;
};

}  // namespace

std::unique_ptr<EchoCanceller> EchoCanceller::create(const PortFormat& format, const EchoParams& params) {
    if (params.tailMs <= 0) return nullptr;
    if (params.mode == EchoMode::Cancel) return std::make_unique<SpeexEchoCanceller>(format, params);
    if (params.mode == EchoMode::Suppress) return std::make_unique<EchoSuppressor>(format, params);
    return nullptr;
}

}  // namespace ilumerio
