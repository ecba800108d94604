#pragma once

#include <deque>
#include <vector>

#include "platform/graph/Scaler.h"
#include "xVideo/recording/XcvReader.h"

namespace ilumerio {

/// Mixes one to four recorded streams into 20 pictures a second: two one above the other, more in a 2 x 2 grid.
/// Each gets the first one's size, and one that has ended keeps its last picture.
class MultiPartXcvReader {
public:
    bool Open(const std::vector<std::string>& paths, int ticksPerSecond);

    /// As `FrameSource::ReadFrame`.
    std::optional<graph::Sample> ReadFrame();

    bool IsDone() const;

    /// True when a part has failed, as `FrameSource::Failed` says.
    bool Failed() const;
    const graph::Format& GetFormat() const { return m_Format; }

private:
    static constexpr std::chrono::milliseconds kFrameDuration{50};

    struct Part {
        XcvReader reader;
        graph::Scaler scaler;
        std::optional<graph::Sample> unplaced;
    };

    void Place(size_t index);

    std::deque<Part> m_Parts;
    graph::Format m_TileFormat;
    graph::Format m_Format;
    Bytes m_Mixed;
    FrameTicker m_Ticker{kFrameDuration, 1000};
};

}  // namespace ilumerio
