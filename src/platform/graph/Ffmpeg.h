#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <span>

#include "platform/graph/Format.h"
#include "platform/system/Handle.h"

/// What this folder's sources share in using FFmpeg. No public header includes it.
namespace ilumerio::graph {

using CodecContext = Handle<AVCodecContext, avcodec_free_context>;
using Frame = Handle<AVFrame, av_frame_free>;
using Packet = Handle<AVPacket, av_packet_free>;

/// Keeps the libraries from writing to the terminal.
void SilenceFfmpeg();

/// `AV_PIX_FMT_NONE` for what is no raw picture.
AVPixelFormat PixelFormatOf(Subtype subtype);

/// A frame with the padded rows that the libraries' vector code needs; null on failure.
Frame AllocatePicture(const Format& format);

// Both want `bytes` to be `format.PictureBytes()` long, and the frame to have that format.
void CopyToFrame(const Format& format, std::span<const uint8_t> bytes, AVFrame& frame);
void CopyFromFrame(const AVFrame& frame, const Format& format, std::span<uint8_t> bytes);

}  // namespace ilumerio::graph
