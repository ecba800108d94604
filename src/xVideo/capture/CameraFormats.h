#pragma once

#include <vector>

#include "xVideo/VideoTypes.h"

namespace ilumerio {

/// One way to send the camera's picture.
struct CameraFormat {
    VideoCodecType codec = VideoCodecType::None;
    graph::Size size;
    int frameRate = 0;  ///< Of both camera and encoder.
    int gop = 0;
    int bitRate = 0;
};

/// Chooses the distance of key frames and the bit rate.
CameraFormat FillCameraFormat(VideoCodecType codec, graph::Size size, int frameRate);

/// What the named camera (or, for an empty name, the first that answers) can do for these codecs: by codec, then by
/// falling size and rate. It always includes 176 x 144, and without a camera it is a fixed list.
std::vector<CameraFormat> BuildCameraFormats(const std::vector<std::string>& codecNames, const std::string& cameraName);

}  // namespace ilumerio
