#pragma once

#include "xVideo/capture/CameraFormats.h"

namespace ilumerio {

/// The formats that were offered, kept for the calls that agree on one of them.
class VideoCapabilities {
public:
    void Replace(std::vector<CameraFormat> formats);

    /// The first of that codec and size. Empty also for `VideoSize::None`, which names no size.
    std::optional<CameraFormat> GetVideoParameter(VideoCodecType codec, VideoSize resolution) const;

    /// For conferences: the lowest rate from 15 up at 176 x 144, else the highest there is.
    int CameraFrameRate() const { return m_CameraFrameRate; }

private:
    static constexpr int kPreferredRate = 15;

    std::vector<CameraFormat> m_Formats;
    int m_CameraFrameRate = kPreferredRate;
};

}  // namespace ilumerio
