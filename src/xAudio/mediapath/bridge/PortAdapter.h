#pragma once

#include <optional>

#include "xAudio/mediapath/core/MediaPort.h"
#include "xAudio/mediapath/dsp/Resampler.h"

namespace ilumerio {

/// Makes a port of any rate and frame size take and give frames of the bridge's format.
class PortAdapter final : public MediaPort {
public:
    PortAdapter(MediaPort& port, const PortFormat& format, ResamplerQuality quality);

    AudioStatus getFrame(AudioFrame& frame) override;

    /// Silence is buffered like sound, so that the port keeps its own pace.
    AudioStatus putFrame(const AudioFrame& frame) override;

    void setArrivals(FrameArrivals* arrivals) override { m_Port.setArrivals(arrivals); }

private:
    MediaPort& m_Port;
    const size_t m_SamplesPerCycle;  ///< One frame of the bridge, at the port's rate.
    std::optional<Resampler> m_RxResampler;
    std::optional<Resampler> m_TxResampler;
    SampleQueue m_Received;
    SampleQueue m_ToTransmit;
};

}  // namespace ilumerio
