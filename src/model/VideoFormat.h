#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ilumerio {

/// Named after the keywords of our "a=fmtp:" lines.
enum class VideoSize : int32_t {
    None = 0,
    Qcif = 1,   ///< 176x144
    Cif = 2,    ///< 352x288
    Qsif = 3,   ///< 160x120
    Qsif2 = 4,  ///< 320x240
    Qsif4 = 5,  ///< 640x480
    Qsif6 = 6,  ///< Known to SDP only.
};

/// A format that the local video engine can send.
struct VideoFormat {
    VideoSize Size = VideoSize::None;
    int32_t FrameRate = 0;
    std::string Name;  ///< The codec, as SDP names it: "H264".

    bool operator==(const VideoFormat&) const = default;
};

/// In order of preference.
using VideoFormats = std::vector<VideoFormat>;

}  // namespace ilumerio
