#pragma once

#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cmath>

#include "platform/graph/CameraDriver.h"
#include "platform/system/FileDescriptor.h"

/// What the two halves of the V4L2 driver share.
namespace ilumerio::graph::v4l2 {

inline constexpr std::pair<uint32_t, Subtype> kPixelFormats[] = {
    {V4L2_PIX_FMT_YUV420, Subtype::I420},
    {V4L2_PIX_FMT_YVU420, Subtype::Yv12},
    {V4L2_PIX_FMT_YUYV, Subtype::Yuy2},
    {V4L2_PIX_FMT_BGR24, Subtype::Bgr24},
};

template <typename Argument>
bool Control(const FileDescriptor& device, unsigned long request, Argument& argument) {
    int result;
    do {
        result = ioctl(device.Get(), request, &argument);
    } while (result < 0 && errno == EINTR);
    return result == 0;
}

/// Pictures a second; 0 for an interval that is unset.
inline int RateOf(const v4l2_fract& interval) {
    return interval.numerator ? static_cast<int>(std::lround(double(interval.denominator) / interval.numerator)) : 0;
}

/// Null on failure, with the reason in `fault`.
std::unique_ptr<CameraStream> StartStream(FileDescriptor device, const Format& format, CameraFault& fault);

}  // namespace ilumerio::graph::v4l2
