/*
 * Moves raw pictures between our packed byte layout and FFmpeg's frames, whose rows may be padded.
 * Both copies first describe the packed bytes as plane pointers and strides, so that one FFmpeg
 * call serves either direction and no layout needs a loop of its own.
 */
#include "platform/graph/Ffmpeg.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <mutex>
#include <utility>

namespace ilumerio::graph {
namespace {

/// Our packed picture, described as FFmpeg expects: U before V, the top row first.
struct Planes {
    Planes(const Format& format, const uint8_t* bytes) {
        const auto [width, height] = format.size;
        // Alignment 1 means rows without gaps, which is how `Format` counts its bytes.
        av_image_fill_arrays(data, strides, bytes, PixelFormatOf(format.subtype), width, height, 1);
        // Both planar subtypes share one pixel format, so only the pointers tell where U and V
        // lie.
        if (format.subtype == Subtype::Yv12) std::swap(data[1], data[2]);
        if (format.subtype == Subtype::Bgr24) {
            // Starts at the row stored last, which is the top one, and steps backwards: with 4
            // rows of 12 bytes the pointer moves on by 36 and the stride becomes -12.
            data[0] += static_cast<ptrdiff_t>(strides[0]) * (height - 1);
            strides[0] = -strides[0];
        }
    }

    uint8_t* data[4];
    int strides[4];
};

void CopyPlanes(const Format& format, uint8_t* const* from, const int* fromStrides, uint8_t** to, int* toStrides) {
    av_image_copy(to, toStrides, const_cast<const uint8_t**>(from), fromStrides, PixelFormatOf(format.subtype),
                  format.size.width, format.size.height);
}

}  // namespace

void SilenceFfmpeg() {
    static std::once_flag once;
    // The log level is global to the process, so it is set just once, however many threads open
    // codecs.
    std::call_once(once, av_log_set_level, AV_LOG_QUIET);
}

AVPixelFormat PixelFormatOf(Subtype subtype) {
    switch (subtype) {
    case Subtype::I420:
    case Subtype::Yv12:
        return AV_PIX_FMT_YUV420P;
    case Subtype::Yuy2:
        return AV_PIX_FMT_YUYV422;
    case Subtype::Bgr24:
        return AV_PIX_FMT_BGR24;
    case Subtype::Xrgb32:
        return AV_PIX_FMT_RGB32;
    default:
        return AV_PIX_FMT_NONE;
    }
}

Frame AllocatePicture(const Format& format) {
    Frame frame(av_frame_alloc());
    if (!frame) return nullptr;
    frame->format = PixelFormatOf(format.subtype);
    frame->width = format.size.width;
    frame->height = format.size.height;
    return av_frame_get_buffer(frame.get(), 0) < 0 ? nullptr : std::move(frame);
}

void CopyToFrame(const Format& format, std::span<const uint8_t> bytes, AVFrame& frame) {
    const Planes planes(format, bytes.data());
    CopyPlanes(format, planes.data, planes.strides, frame.data, frame.linesize);
}

void CopyFromFrame(const AVFrame& frame, const Format& format, std::span<uint8_t> bytes) {
    Planes planes(format, bytes.data());
    CopyPlanes(format, frame.data, frame.linesize, planes.data, planes.strides);
}

}  // namespace ilumerio::graph
