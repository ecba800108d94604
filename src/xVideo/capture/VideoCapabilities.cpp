/*
 * Keeps the offered formats and derives from them one camera rate.
 */
#include "xVideo/capture/VideoCapabilities.h"

#include <set>

namespace ilumerio {

void VideoCapabilities::Replace(std::vector<CameraFormat> formats) {
    m_Formats = std::move(formats);
    std::set<int> rates;
    for (const CameraFormat& format : m_Formats)
        if (format.size == kQcif) rates.insert(format.frameRate);
    // Without a format at 176 x 144 the earlier rate stays in force.
    if (rates.empty()) return;
    // Rates 10, 15 and 30 give 15; with 5, 7 and 10 none is enough, and the highest, 10, is taken.
    const auto enough = rates.lower_bound(kPreferredRate);
    m_CameraFrameRate = enough != rates.end() ? *enough : *rates.rbegin();
}

std::optional<CameraFormat> VideoCapabilities::GetVideoParameter(VideoCodecType codec, VideoSize resolution) const {
    const std::optional<graph::Size> size = SizeOfResolution(resolution);
    for (const CameraFormat& format : m_Formats)
        if (format.codec == codec && format.size == size) return format;
    return std::nullopt;
}

}  // namespace ilumerio
