/*
 * Sits between the bridge and a port whose rate or frame size differs, with one sample queue per
 * direction, both at the port's rate. `getFrame` pulls port frames until a bridge cycle is
 * complete, then converts it; `putFrame` converts first and hands on as many whole port frames as
 * have gathered. What is left over waits for the next call.
 */
#include "xAudio/mediapath/bridge/PortAdapter.h"

namespace ilumerio {

// With 160 samples at 8000 Hz and a port at 16000 Hz, a cycle is 160 * 16000 / 8000 = 320. Each
// queue holds less than one unit before it is topped up, so a cycle plus a port frame is room
// enough.
PortAdapter::PortAdapter(MediaPort& port, const PortFormat& format, ResamplerQuality quality)
    : MediaPort({format, port.info().name}),
      m_Port(port),
      m_SamplesPerCycle(format.samplesPerFrame * static_cast<size_t>(port.info().clockRate) /
                        static_cast<size_t>(format.clockRate)),
      m_Received(m_SamplesPerCycle + port.info().samplesPerFrame),
      m_ToTransmit(m_SamplesPerCycle + port.info().samplesPerFrame) {
    const int portRate = port.info().clockRate;
    if (portRate == format.clockRate) return;
    m_RxResampler.emplace(quality, portRate, format.clockRate, m_SamplesPerCycle);
    m_TxResampler.emplace(quality, format.clockRate, portRate, format.samplesPerFrame);
}

AudioStatus PortAdapter::getFrame(AudioFrame& frame) {
    while (m_Received.size() < m_SamplesPerCycle) {
        AudioFrame part{FrameType::None, m_Received.spare().first(m_Port.info().samplesPerFrame)};
        // On failure the parts already received stay queued for the next call.
        if (const AudioStatus status = m_Port.getFrame(part); status != AudioStatus::Ok) return status;
        if (part.type != FrameType::Audio) std::ranges::fill(part.samples, 0);
        m_Received.grow(part.samples.size());
    }
    frame.type = FrameType::Audio;
    if (m_RxResampler) {
        m_RxResampler->run(m_Received.content().first(m_SamplesPerCycle), frame.samples);
        m_Received.dropFront(m_SamplesPerCycle);
    } else {
        m_Received.take(frame.samples);
    }
    return AudioStatus::Ok;
}

AudioStatus PortAdapter::putFrame(const AudioFrame& frame) {
    const bool connected = !frame.samples.empty();
    if (!connected) {
        // Counted at the port's rate, so it skips the resampler.
        m_ToTransmit.appendSilence(m_SamplesPerCycle);
    } else if (m_TxResampler) {
        m_TxResampler->run(frame.samples, m_ToTransmit.grow(m_SamplesPerCycle));
    } else {
        m_ToTransmit.append(frame.samples);
    }

    const size_t size = m_Port.info().samplesPerFrame;
    // Rescaled to the port's clock: with 320 samples for the bridge's 160, timestamp 480 becomes
    // 960.
    uint64_t timestamp = frame.timestamp * m_SamplesPerCycle / info().samplesPerFrame;
    AudioStatus status = AudioStatus::Ok;
    for (; m_ToTransmit.size() >= size; timestamp += size) {
        status = m_Port.putFrame(connected ? AudioFrame{FrameType::Audio, m_ToTransmit.content().first(size), timestamp}
                                           : AudioFrame{.timestamp = timestamp});
        m_ToTransmit.dropFront(size);
    }
    return status;
}

}  // namespace ilumerio
