#pragma once

#include <mutex>

#include "xAudio/mediapath/core/Samples.h"
#include "xAudio/mediapath/core/StandingDelay.h"

namespace ilumerio {

/// Holds microphone frames until a mixing cycle takes them. Any thread may call; its lock is a leaf.
///
/// The microphone and the speaker keep time apart, so the mixing cycle takes the oldest frame held and lets the ring
/// find its own lead: it waits at the writer when the ring is empty, and lets go of the frames that have stood for a
/// second, or that pile up while it does not come.
class CaptureRing {
public:
    explicit CaptureRing(size_t samplesPerFrame);

    /// Closed, it drops what is put. Opening it starts empty, so that nothing said earlier reaches a new listener.
    void setOpen(bool open);

    void put(SampleView frame);

    /// Silence when no frame is held.
    void take(Samples frame);

private:
    static constexpr size_t kFrames = 24;
    /// Beyond this the reader has missed its turns: it goes on with the newest frame.
    static constexpr size_t kMostHeld = 4;

    Samples entry(size_t index) { return Samples(m_Samples).subspan(index * m_FrameSize, m_FrameSize); }
    void drop(size_t frames);

    const size_t m_FrameSize;
    std::mutex m_Mutex;
    std::vector<int16_t> m_Samples;
    size_t m_Read = 0;
    size_t m_Held = 0;
    StandingDelay m_Standing{1};  ///< The frame of this turn.
    bool m_Open = false;
};

}  // namespace ilumerio
