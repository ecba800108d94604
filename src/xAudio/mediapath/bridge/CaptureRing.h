#pragma once

#include <mutex>

#include "xAudio/mediapath/core/Samples.h"

namespace ilumerio {

/// Holds microphone frames until a mixing cycle takes them. Any thread may call; its lock is a leaf.
class CaptureRing {
public:
    explicit CaptureRing(size_t samplesPerFrame);

    /// Closed, it drops what is put. Opening it starts empty, so that nothing said earlier reaches a new listener.
    void setOpen(bool open);

    void put(SampleView frame);

    /// A reader that overtakes the writer falls half a ring behind, so that it does not do so again and again.
    void take(Samples frame);

private:
    static constexpr size_t kFrames = 24;

    Samples entry(size_t index) { return Samples(m_Samples).subspan(index * m_FrameSize, m_FrameSize); }

    const size_t m_FrameSize;
    std::mutex m_Mutex;
    std::vector<int16_t> m_Samples;
    size_t m_Write = 0;
    size_t m_Read = 0;
    bool m_Open = false;
    bool m_Started = false;  ///< Until the first frame comes, an empty ring says nothing about the writer's pace.
};

}  // namespace ilumerio
