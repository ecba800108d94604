#pragma once

#include "xAudio/mediapath/dsp/CaptureFilter.h"
#include "xAudio/mediapath/dsp/Plc.h"
#include "xAudio/mediapath/echo/EchoCanceller.h"

namespace ilumerio {

struct SoundChainOptions {
    EchoParams echo;
    bool captureFilter = false;
    bool concealment = false;  ///< For a frame that the port fails to give.
};

/// What happens to the frames between a sound device and a port. The frame operations are for the device's thread.
class SoundChain {
public:
    SoundChain(MediaPort& port, const SoundChainOptions& options);

    /// Echo control, then the band-pass, then the port.
    void onCapture(SampleView frame);

    /// The port, then concealment; echo control learns what is played.
    void onPlayback(Samples frame);

    /// Any thread may call.
    void resetProcessing() { m_Filter.markReset(); }

private:
    MediaPort& m_Port;
    const bool m_Filters;
    std::unique_ptr<EchoCanceller> m_Echo;
    std::unique_ptr<Plc> m_Plc;
    CaptureFilter m_Filter;
    std::vector<int16_t> m_Captured;
    uint64_t m_Timestamp = 0;
};

}  // namespace ilumerio
