/*
 * Loads a still picture with FFmpeg, scales it with swscale and saves it as JPEG or GIF. Decoded
 * frames are converted to 32-bit pixels and copied into a `Picture`; saving goes the other way,
 * through a frame in the encoder's format. Failure travels along as a null frame, an empty
 * optional or an empty string, which the next step passes on, so callers can chain the steps and
 * check the end result.
 */
#include "platform/imaging/Picture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/imaging/Palette.h"
#include "platform/system/Files.h"
#include "platform/system/Handle.h"

namespace ilumerio {
namespace {

using CodecContext = Handle<AVCodecContext, avcodec_free_context>;
using Frame = Handle<AVFrame, av_frame_free>;
using Input = Handle<AVFormatContext, avformat_close_input>;
using Packet = Handle<AVPacket, av_packet_free>;

constexpr int64_t kMaxPixels = 64'000'000;
constexpr int kJpegQuantiser = 3;

// Null when there is no memory for the pixels, and when a side is not positive.
Frame NewFrame(AVPixelFormat format, int width, int height) {
    Frame frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    return frame;
}

// `pixels` must hold width times height elements of the size that `format` has in its first plane:
// four bytes for RGB32, one for PAL8.
template <typename Pixel>
Frame FrameOf(AVPixelFormat format, const Picture& size, const std::vector<Pixel>& pixels) {
    Frame frame = NewFrame(format, size.width, size.height);
    for (int y = 0; frame && y < size.height; ++y) {
        // Rows are copied one by one because FFmpeg may pad them: three pixels of four bytes take
        // 12 bytes, but `linesize` can be 64.
        std::memcpy(frame->data[0] + y * frame->linesize[0], &pixels[y * size.width], size.width * sizeof(Pixel));
    }
    return frame;
}

// The frame must have four bytes per pixel. RGB32 is 0xAARRGGBB in the machine's own byte order,
// so the rows can be copied as they are.
std::optional<Picture> PictureOf(const Frame& frame) {
    if (!frame) return std::nullopt;
    Picture picture{frame->width, frame->height, std::vector<uint32_t>(frame->width * frame->height)};
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(&picture.pixels[y * picture.width], frame->data[0] + y * frame->linesize[0], picture.width * 4);
    }
    return picture;
}

Frame Convert(const Frame& source, AVPixelFormat format, int width, int height) {
    Frame target = NewFrame(format, width, height);
    if (!source || !target) return nullptr;
    const Handle<SwsContext, sws_freeContext> scaler(
        sws_getContext(source->width, source->height, static_cast<AVPixelFormat>(source->format), width, height, format,
                       SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (!scaler || sws_scale_frame(scaler.get(), target.get(), source.get()) < 0) return nullptr;
    return target;
}

/// A peer's file must not be able to pass for a playlist or a film, so only picture formats are allowed.
Input OpenInput(const std::string& path) {
    std::error_code error;
    // Turns away directories, pipes and devices; with `error` passed, a missing file gives false
    // instead of an exception.
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", "jpeg_pipe,png_pipe,apng,gif,gif_pipe,bmp_pipe,pcx_pipe,ico,image2", 0);
    // Otherwise a name with "%d" in it could be read as a numbered series of files.
    av_dict_set(&options, "pattern_type", "none", 0);
    AVFormatContext* input = nullptr;
    avformat_open_input(&input, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    // Null after a failed open, which has freed the context itself.
    return Input(input);
}

/// An extension can mislead the demuxer, so the first bytes have the last word.
AVCodecID CodecOf(const AVPacket& packet, AVCodecID claimed) {
    const std::string_view bytes(reinterpret_cast<const char*>(packet.data), packet.size);
    if (bytes.starts_with("\xFF\xD8\xFF")) return AV_CODEC_ID_MJPEG;
    if (bytes.starts_with("\x89PNG")) return AV_CODEC_ID_PNG;
    if (bytes.starts_with("GIF8")) return AV_CODEC_ID_GIF;
    if (bytes.starts_with("BM")) return AV_CODEC_ID_BMP;
    return claimed;
}

std::string Encode(AVCodecID codec, const Frame& frame) {
    const CodecContext encoder(avcodec_alloc_context3(avcodec_find_encoder(codec)));
    if (!frame || !encoder) return {};
    encoder->width = frame->width;
    encoder->height = frame->height;
    encoder->pix_fmt = static_cast<AVPixelFormat>(frame->format);
    // The encoder will not open without a time base, even for a single picture.
    encoder->time_base = {1, 1};
    // With `QSCALE` the encoder takes its quality from the frame, in lambda units, hence the
    // factor below. `BITEXACT` keeps FFmpeg's version out of the file.
    encoder->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    frame->quality = kJpegQuantiser * FF_QP2LAMBDA;

    const Packet packet(av_packet_alloc());
    if (avcodec_open2(encoder.get(), nullptr, nullptr) < 0 || avcodec_send_frame(encoder.get(), frame.get()) < 0 ||
        avcodec_receive_packet(encoder.get(), packet.get()) < 0) {
        return {};
    }
    return {packet->data, packet->data + packet->size};
}

}  // namespace

std::optional<Picture> LoadPicture(const std::string& path) {
    return LoadPicture(path, [](int width, int height) { return std::pair(width, height); });
}

std::optional<Picture> LoadPicture(const std::string& path, const SizeChoice& sizeFor) {
    // Applies to the whole process, not just to this call.
    av_log_set_level(AV_LOG_QUIET);
    const Input input = OpenInput(path);
    const Packet packet(av_packet_alloc());
    // One packet is enough: of an animation, only the first picture is wanted.
    if (!input || av_read_frame(input.get(), packet.get()) < 0) return std::nullopt;

    const AVCodecParameters* parameters = input->streams[packet->stream_index]->codecpar;
    const AVCodecID codec = CodecOf(*packet, parameters->codec_id);
    const CodecContext decoder(avcodec_alloc_context3(avcodec_find_decoder(codec)));
    // Must be set before the decoder opens, so that it refuses larger pictures instead of
    // allocating memory for them.
    decoder->max_pixels = kMaxPixels;
    av_opt_set(decoder.get(), "codec_whitelist", "mjpeg,png,apng,gif,bmp,pcx,targa", 0);
    // For APNG the header is in the stream's parameters and not in the packet; the other formats
    // decode from the packet alone.
    if (codec == AV_CODEC_ID_APNG) avcodec_parameters_to_context(decoder.get(), parameters);

    const Frame frame(av_frame_alloc());
    if (avcodec_open2(decoder.get(), nullptr, nullptr) < 0 || avcodec_send_packet(decoder.get(), packet.get()) < 0 ||
        avcodec_receive_frame(decoder.get(), frame.get()) < 0) {
        return std::nullopt;
    }
    // One conversion, straight from the decoder's own format: a full-sized copy in between would cost several times
    // as much as the decoding.
    const auto [width, height] = sizeFor(frame->width, frame->height);
    if (width < 1 || height < 1) return std::nullopt;
    auto picture = PictureOf(Convert(frame, AV_PIX_FMT_RGB32, width, height));
    // Goes by the codec that the content chose, so a GIF with another extension counts as one too.
    if (picture) picture->fromGif = codec == AV_CODEC_ID_GIF;
    return picture;
}

std::optional<Picture> Resample(const Picture& picture, int width, int height) {
    return PictureOf(Convert(FrameOf(AV_PIX_FMT_RGB32, picture, picture.pixels), AV_PIX_FMT_RGB32, width, height));
}

bool SaveJpeg(const Picture& picture, const std::string& path) {
    const Frame frame = FrameOf(AV_PIX_FMT_RGB32, picture, picture.pixels);
    // JPEG uses the full range of YUV values, which the "J" format stands for. A null `frame`
    // comes out as an empty string.
    const std::string file =
        Encode(AV_CODEC_ID_MJPEG, Convert(frame, AV_PIX_FMT_YUVJ420P, picture.width, picture.height));
    return !file.empty() && WriteFileAtomically(path, file);
}

bool SaveGif(const Picture& picture, const std::string& path) {
    // FFmpeg's GIF muxer writes the byte that ends the file, not the encoder, so it is added by
    // hand here.
    constexpr char kTrailer = ';';
    const IndexedPixels indexed = ReduceToPalette(picture.pixels);
    const Frame frame = FrameOf(AV_PIX_FMT_PAL8, picture, indexed.indices);
    if (!frame) return false;
    // A PAL8 frame keeps its indices in `data[0]` and its 256 colours of four bytes in `data[1]`.
    std::memcpy(frame->data[1], indexed.palette.data(), sizeof indexed.palette);
    const std::string file = Encode(AV_CODEC_ID_GIF, frame);
    return !file.empty() && WriteFileAtomically(path, file + kTrailer);
}

bool MakeThumbnail(const std::string& source, const std::string& target, int maxWidth, int maxHeight) {
    const auto small = LoadPicture(source, [&](int width, int height) {
        // With limits of 100 by 100, a picture of 60 by 300 becomes 60 by 100; nothing is
        // enlarged.
        return std::pair(std::min(maxWidth, width), std::min(maxHeight, height));
    });
    // `SaveGif` runs for a GIF, and also when `SaveJpeg` has failed.
    return small && ((!small->fromGif && SaveJpeg(*small, target)) || SaveGif(*small, target));
}

}  // namespace ilumerio
