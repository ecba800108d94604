#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/CodecId.h"
#include "model/VideoFormat.h"
#include "platform/graph/CameraFault.h"
#include "platform/graph/Geometry.h"
#include "xUtil/Bytes.h"

namespace ilumerio {

/// Only the five video codecs occur.
using VideoCodecType = CodecId;

/// By the exact SDP name; `None` for any other.
VideoCodecType VideoCodecFromName(std::string_view name);
std::string VideoCodecName(VideoCodecType codec);

/// `None` for a size that offers cannot name.
VideoSize ResolutionIndexOf(graph::Size size);
std::optional<graph::Size> SizeOfResolution(VideoSize index);

inline constexpr graph::Size kQcif{176, 144};

enum class VideoKeyType {
    Other = 0,  ///< Treated as Blowfish.
    Blowfish = 1,
    SrtpSha1Tag80 = 2,
    SrtpSha1Tag32 = 3,
};

/// What protects one direction of a stream. Without bytes, a Blowfish stream travels in the clear.
struct VideoKey {
    Bytes bytes;
    VideoKeyType type = VideoKeyType::Blowfish;

    bool IsSrtp() const { return type == VideoKeyType::SrtpSha1Tag80 || type == VideoKeyType::SrtpSha1Tag32; }
};

struct VideoEncoding {
    VideoCodecType codec = VideoCodecType::H263Plus;
    int frameRate = 15;
    int bitRate = 128000;
    int gop = 30;  ///< Pictures from one key frame to the next.
    int payloadType = 97;
};

/// Told that the own picture cannot be sent. It may run on the camera's thread, and must not call back.
using CameraFaultHandler = std::function<void(graph::CameraFault)>;

/// The peer of a one-to-one call sends no picture, only what keeps its port open. On a receive thread.
using SilentPeerHandler = std::function<void()>;

}  // namespace ilumerio
