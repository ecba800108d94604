#include "xAudio/mediapath/sound/SoundChain.h"

namespace ilumerio {

SoundChain::SoundChain(MediaPort& port, const SoundChainOptions& options)
    : m_Port(port),
      m_Filters(options.captureFilter),
      m_Echo(EchoCanceller::create(port.info(), options.echo)),
      m_Plc(options.concealment ? CreatePlc(port.info().clockRate, port.info().samplesPerFrame) : nullptr),
      m_Captured(port.info().samplesPerFrame) {}

void SoundChain::onCapture(SampleView frame) {
    std::ranges::copy(frame, m_Captured.begin());
    if (m_Echo) {
        const std::lock_guard lock(m_EchoMutex);
        m_Echo->capture(m_Captured);
    }
    if (m_Filters) m_Filter.process(m_Captured);
    m_Port.putFrame({FrameType::Audio, m_Captured, m_CaptureTimestamp});
    m_CaptureTimestamp += frame.size();
}

void SoundChain::onPlayback(Samples frame) {
    AudioFrame request{FrameType::None, frame, m_PlaybackTimestamp};
    m_PlaybackTimestamp += frame.size();
    if (m_Port.getFrame(request) == AudioStatus::Ok && request.type == FrameType::Audio) {
        if (m_Plc) m_Plc->save(frame);
    } else if (m_Plc) {
        m_Plc->generate(frame);
    } else {
        std::ranges::fill(frame, 0);
    }
    if (m_Echo) {
        const std::lock_guard lock(m_EchoMutex);
        m_Echo->playback(frame);
    }
}

}  // namespace ilumerio
