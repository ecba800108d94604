#pragma once

#include <mutex>

#include "xAudio/mediapath/dsp/CaptureFilter.h"
#include "xAudio/mediapath/dsp/Plc.h"
#include "xAudio/mediapath/echo/EchoCanceller.h"

namespace ilumerio {

struct SoundChainOptions {
    EchoParams echo;
    bool captureFilter = false;
    bool concealment = false;  ///< For a frame that the port fails to give.
};

/// What happens to the frames between a sound device and a port. Capture and playback may each run on a thread of
/// their own, the device's; echo control is what they share.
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
    std::mutex m_EchoMutex;  ///< A leaf.
    std::unique_ptr<EchoCanceller> m_Echo;
    std::unique_ptr<Plc> m_Plc;
    CaptureFilter m_Filter;
    std::vector<int16_t> m_Captured;
    uint64_t m_CaptureTimestamp = 0;
    uint64_t m_PlaybackTimestamp = 0;
};

}  // namespace ilumerio
