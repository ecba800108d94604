#pragma once

#include <algorithm>
#include <string_view>

#include "model/VideoFormat.h"

namespace ilumerio {

struct VideoSizeInfo {
    VideoSize size;
    std::string_view keyword;
    int width;
    int height;
    int macroblocks;
};

/// In the order in which an "a=fmtp:" line lists them.
inline constexpr VideoSizeInfo kVideoSizes[] = {
    {VideoSize::Cif, "CIF", 352, 288, 396},      {VideoSize::Qsif2, "2QSIF", 320, 240, 300},
    {VideoSize::Qcif, "QCIF", 176, 144, 99},     {VideoSize::Qsif, "QSIF", 160, 120, 75},
    {VideoSize::Qsif4, "4QSIF", 640, 480, 1200}, {VideoSize::Qsif6, "6QSIF", 0, 0, 3600},
};

/// An fmtp line gives a frame rate as the number of frames at this rate that pass between two pictures.
inline constexpr int kBaseFrameRate = 30;

/// Null for a size that is not known.
inline const VideoSizeInfo* FindVideoSize(VideoSize size) {
    const VideoSizeInfo* found = std::ranges::find(kVideoSizes, size, &VideoSizeInfo::size);
    return found == std::end(kVideoSizes) ? nullptr : found;
}

/// A size that is not known counts as QCIF.
inline int MacroblocksPerFrame(VideoSize size) {
    return FindVideoSize(FindVideoSize(size) ? size : VideoSize::Qcif)->macroblocks;
}

inline int MacroblocksPerSecond(VideoSize size, int frameRate) {
    constexpr int kHighestFrameRate = 1000;  // A rate may come from a peer.
    return std::clamp(frameRate, 0, kHighestFrameRate) * MacroblocksPerFrame(size);
}

inline bool IsLargerSize(VideoSize a, VideoSize b) {
    return MacroblocksPerFrame(a) > MacroblocksPerFrame(b);
}

/// The level_idc that we announce.
constexpr int H264Level(VideoSize size, int frameRate) {
    switch (size) {
    case VideoSize::Cif:
        return frameRate == 50 ? 21 : 13;
    case VideoSize::Qsif:
        return 10;
    case VideoSize::Qsif2:
        return frameRate == 20 ? 12 : 11;
    case VideoSize::Qsif4:
        return 22;
    case VideoSize::Qsif6:
        return 30;
    default:
        return frameRate == 30 ? 11 : frameRate == 60 ? 12 : 10;
    }
}

}  // namespace ilumerio
