#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "platform/graph/Format.h"
#include "platform/graph/Sample.h"

namespace ilumerio {

/// Reads one stream of a recording in ticks of a fixed length, so that several can be read in step. For one thread.
class FrameSource {
public:
    virtual ~FrameSource() = default;

    virtual bool Open(const std::string& path, int ticksPerSecond) = 0;

    /// Call once for each tick. Gives a frame on the ticks where one is due, and closes at the end of the stream.
    virtual std::optional<graph::Sample> ReadFrame() = 0;
    virtual void Close() = 0;

    /// True unless it is open.
    virtual bool IsDone() const = 0;

    /// True when the stream ended on a read error or on damage that hides what follows, rather than at its end.
    virtual bool Failed() const = 0;
    virtual graph::Format GetFormat() const = 0;
    virtual std::chrono::milliseconds FrameDuration() const = 0;
};

/// Says on which ticks the frames of a `FrameSource` are due, and at what time.
class FrameTicker {
public:
    FrameTicker(std::chrono::milliseconds frameDuration, int ticksPerSecond)
        : m_Duration(frameDuration),
          m_TicksPerFrame(std::max<int64_t>(1, frameDuration.count() * ticksPerSecond / 1000)) {}

    /// The time of the frame that is due on this tick, if one is.
    std::optional<graph::MediaTime> Tick() {
        const int64_t tick = m_Ticks++;
        if (tick % m_TicksPerFrame != 0) return std::nullopt;
        return m_Duration * (tick / m_TicksPerFrame);
    }

    std::chrono::milliseconds FrameDuration() const { return m_Duration; }

private:
    std::chrono::milliseconds m_Duration;
    int64_t m_TicksPerFrame;
    int64_t m_Ticks = 0;
};

}  // namespace ilumerio
