#pragma once

#include "platform/graph/Sample.h"
#include "xVideo/VideoTypes.h"

namespace ilumerio {

/// The start of an ".xcv" file, which holds the encoded frames of one recorded stream.
struct XcvHeader {
    static constexpr size_t kSize = 2048;

    VideoCodecType codec = VideoCodecType::None;
    graph::Size size;
    graph::MediaTime nominalFrameTime{};

    // These stay 0 in a file that was never finished.
    uint32_t frames = 0;
    uint32_t frameBytes = 0;
    graph::MediaTime meanFrameTime{};

    static std::optional<XcvHeader> Decode(ByteView bytes);
    Bytes Encode() const;
};

/// The file of one stream of a recording: part 0 is the own video, and the parties' follow.
std::string XcvPartPath(const std::string& base, int part);

}  // namespace ilumerio
