#pragma once

#include "xAudio/mediapath/dsp/CaptureFilter.h"
#include "xAudio/mediapath/dsp/Plc.h"
#include "xAudio/mediapath/echo/EchoCanceller.h"
#include "xAudio/mediapath/sound/PlayedTimeline.h"

namespace ilumerio {

struct SoundChainOptions {
    EchoParams echo;
    bool captureFilter = false;
    bool concealment = false;  ///< For a frame that the port fails to give.
};

/// What happens to the frames between a sound device and a port. Capture and playback may each run on a thread of
/// their own, the device's; what is played reaches echo control through a `PlayedTimeline`.
class SoundChain {
public:
    SoundChain(MediaPort& port, const SoundChainOptions& options);

    /// Echo control, then the band-pass, then the port. `capturedAt` is the device's time for the frame's first sample.
    void onCapture(SampleView frame, double capturedAt);

    /// The port, then concealment; echo control learns what is played. `capturedAt` is the time of what the same
    /// duplex stream captured in this period, which the played frame is lined up with.
    void onPlayback(Samples frame, double capturedAt);

    /// Any thread may call.
    void resetProcessing() { m_Filter.markReset(); }

private:
    MediaPort& m_Port;
    const bool m_Filters;
    std::unique_ptr<EchoCanceller> m_Echo;
    std::unique_ptr<Plc> m_Plc;
    CaptureFilter m_Filter;
    std::vector<int16_t> m_Captured;
    std::vector<int16_t> m_Reference;
    PlayedTimeline m_Played;
    uint64_t m_CaptureTimestamp = 0;
    uint64_t m_PlaybackTimestamp = 0;
};

}  // namespace ilumerio
