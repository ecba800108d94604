#pragma once

#include <string>

#include "xAudio/mediapath/core/AudioStatus.h"
#include "xAudio/mediapath/core/FrameArrivals.h"
#include "xAudio/mediapath/core/Samples.h"

namespace ilumerio {

enum class FrameType { None = 0, Audio = 1 };

struct AudioFrame {
    FrameType type = FrameType::None;
    Samples samples;         ///< The caller's memory.
    uint64_t timestamp = 0;  ///< In samples.
};

/// The defaults are the format in which calls are mixed. Samples are always 16-bit.
struct PortFormat {
    int clockRate = 8000;
    int channelCount = 1;
    size_t samplesPerFrame = 160;  ///< All channels together.
};

struct PortInfo : PortFormat {
    std::string name;
};

/// A source or sink of frames. Both operations run in the sound callback, so they neither allocate nor wait.
class MediaPort {
public:
    explicit MediaPort(PortInfo info) : m_Info(std::move(info)) {}
    virtual ~MediaPort() = default;
    MediaPort(const MediaPort&) = delete;
    MediaPort& operator=(const MediaPort&) = delete;

    const PortInfo& info() const { return m_Info; }

    /// Fills `frame.samples`, one frame long, or sets the type to none.
    virtual AudioStatus getFrame(AudioFrame& frame) {
        frame.type = FrameType::None;
        return AudioStatus::NotPossible;
    }

    /// A frame of type none holds silence, or no samples when nothing is connected to the port.
    virtual AudioStatus putFrame(const AudioFrame&) { return AudioStatus::NotPossible; }

    /// A port whose frames come from afar tells `arrivals` of each one, until it is given null.
    virtual void setArrivals(FrameArrivals*) {}

    /// Before a mixing cycle. A port whose frames come from afar and that holds one more than their pace needs lets a
    /// silent one go; true when its frame for the cycle has then still to come.
    virtual bool shedSurplusFrame() { return false; }

    /// A port whose `getFrame` may wait for a frame from afar waits no more while refused, until allowed again.
    virtual void allowFrameWaits(bool) {}

protected:
    PortInfo m_Info;
};

}  // namespace ilumerio
