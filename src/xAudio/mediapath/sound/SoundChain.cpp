#include "xAudio/mediapath/sound/SoundChain.h"

namespace ilumerio {

SoundChain::SoundChain(MediaPort& port, const SoundChainOptions& options)
    : m_Port(port),
      m_Filters(options.captureFilter),
      m_Echo(EchoCanceller::create(port.info(), options.echo)),
      m_Plc(options.concealment ? CreatePlc(port.info().clockRate, port.info().samplesPerFrame) : nullptr),
      m_Captured(port.info().samplesPerFrame),
      m_Reference(port.info().samplesPerFrame),
      // A duplex stream hands over what it captured up to two periods later than a stream that only captures: the
      // reference is taken that much earlier, well within the echo's tail.
      m_Played(port.info().clockRate, port.info().samplesPerFrame, 2 * port.info().samplesPerFrame) {}

void SoundChain::onCapture(SampleView frame, double capturedAt) {
    std::ranges::copy(frame, m_Captured.begin());
    if (m_Echo) {
        // Echo control runs here alone, and is given each period's two frames as one duplex stream would give them.
        m_Played.reference(m_Reference, capturedAt);
        m_Echo->playback(m_Reference);
        m_Echo->capture(m_Captured);
    }
    if (m_Filters) m_Filter.process(m_Captured);
    m_Port.putFrame({FrameType::Audio, m_Captured, m_CaptureTimestamp});
    m_CaptureTimestamp += frame.size();
}

void SoundChain::onPlayback(Samples frame, double capturedAt) {
    AudioFrame request{FrameType::None, frame, m_PlaybackTimestamp};
    m_PlaybackTimestamp += frame.size();
    if (m_Port.getFrame(request) == AudioStatus::Ok && request.type == FrameType::Audio) {
        if (m_Plc) m_Plc->save(frame);
    } else if (m_Plc) {
        m_Plc->generate(frame);
    } else {
        std::ranges::fill(frame, 0);
    }
    if (m_Echo) m_Played.played(frame, capturedAt);
}

}  // namespace ilumerio
