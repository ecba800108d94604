/*
 * Wraps FFmpeg's video codecs as one picture in, at most one sample out. Encoder and decoder share
 * the same state and preparation: `Prepare` allocates, the caller sets its options, and only then
 * is the codec opened. Each call feeds the codec and at once asks for its output, so the settings
 * avoid whatever would hold pictures back. Failure shows as a null pointer or an empty optional.
 */
#include "platform/graph/PictureCodec.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>

#include "platform/graph/Ffmpeg.h"

namespace ilumerio::graph {

// What an open codec needs between calls. `picture` is the packed layout on the caller's side, and
// the handles free the rest.
struct CodecState {
    Format picture;
    CodecContext context;
    Frame frame;
    Packet packet{av_packet_alloc()};
};

namespace {

/// A frame's header may ask for any size; the decoder allocates no more than this for it.
constexpr int64_t kMaxDecodedPixels = 1920 * 1088;

struct CodecNames {
    const char* encoder;
    const char* decoder;
};

CodecNames NamesOf(PictureCodec codec) {
    switch (codec) {
    case PictureCodec::H261:
        return {"h261", "h261"};
    case PictureCodec::H263Plus:
        // The plain H.263 decoder reads the plus variant too, so only the encoders differ.
        return {"h263p", "h263"};
    case PictureCodec::H264:
        return {"libx264", "h264"};
    case PictureCodec::Mpeg4:
        return {"mpeg4", "mpeg4"};
    case PictureCodec::H263:
        break;
    }
    return {"h263", "h263"};
}

// Takes over `frame`, which may be null: that, an unknown codec and a failed allocation all give
// null here, so callers check once.
std::unique_ptr<CodecState> Prepare(const AVCodec* codec, Size size, Frame frame) {
    SilenceFfmpeg();
    if (!codec) return nullptr;
    auto state = std::make_unique<CodecState>();
    state->picture = {Subtype::I420, size};
    state->context.reset(avcodec_alloc_context3(codec));
    state->frame = std::move(frame);
    if (!state->context || !state->frame || !state->packet) return nullptr;
    // Decoding with a thread per frame would deliver pictures some calls late.
    state->context->thread_count = 1;
    return state;
}

void Tune(AVCodecContext& context, const EncoderSettings& settings) {
    context.bit_rate = settings.bitRate;
    context.width = settings.size.width;
    context.height = settings.size.height;
    // One tick is one picture, matching the counter that `Encode` uses as time stamp: at 15 a
    // second, stamp 30 stands for 2 s.
    context.time_base = {1, settings.frameRate};
    context.gop_size = settings.gop;
    context.keyint_min = settings.gop;
    // B-frames refer to later pictures, so the encoder would have to wait for those.
    context.max_b_frames = 0;
    context.pix_fmt = AV_PIX_FMT_YUV420P;
    context.me_range = 16;
    context.qmin = 1;
    context.qmax = 30;
    context.max_qdiff = 1;
    context.qcompress = 0.6F;
    context.refs = 3;
    context.trellis = 1;

    if (settings.codec == PictureCodec::H263Plus) av_opt_set_int(context.priv_data, "ps", settings.sliceBytes, 0);
    if (settings.codec == PictureCodec::H264) {
        av_opt_set_int(context.priv_data, "slice-max-size", settings.sliceBytes, 0);
        av_opt_set(context.priv_data, "direct-pred", "spatial", 0);
        av_opt_set(context.priv_data, "tune", "zerolatency", 0);  // It would hold back some 40 pictures.
        av_opt_set(context.priv_data, "profile", "baseline", 0);  // As our offers promise.
    }
}

// The stream's own headers decide a decoded frame's size, while the copy goes by the size agreed
// on and would read past a smaller frame. The two formats accepted share one layout and differ
// only in the range of their values.
bool Shows(const AVFrame& frame, Size size) {
    return Size{frame.width, frame.height} == size &&
           (frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUVJ420P);
}

}  // namespace

std::unique_ptr<PictureEncoder> PictureEncoder::Open(const EncoderSettings& settings) {
    // The rate becomes the denominator of the time base, so zero must not get through.
    if (settings.frameRate <= 0) return nullptr;
    auto state = Prepare(avcodec_find_encoder_by_name(NamesOf(settings.codec).encoder), settings.size,
                         AllocatePicture({Subtype::I420, settings.size}));
    if (!state) return nullptr;
    Tune(*state->context, settings);
    if (avcodec_open2(state->context.get(), nullptr, nullptr) < 0) return nullptr;
    return std::make_unique<PictureEncoder>(std::move(state));
}

PictureEncoder::PictureEncoder(std::unique_ptr<CodecState> state) : m_State(std::move(state)) {}
// Defined here, where `CodecState` is complete, because deleting it needs the whole type.
PictureEncoder::~PictureEncoder() = default;

std::optional<Sample> PictureEncoder::Encode(std::span<const uint8_t> picture) {
    auto& [format, context, frame, packet] = *m_State;
    // The encoder may still refer to the last picture's buffer; the frame then gets a new one, so
    // that the copy below does not alter what the encoder reads.
    if (picture.size() != format.PictureBytes() || av_frame_make_writable(frame.get()) < 0) return std::nullopt;
    CopyToFrame(format, picture, *frame);
    frame->pts = m_Pictures++;
    if (avcodec_send_frame(context.get(), frame.get()) < 0) return std::nullopt;
    // Having no packet ready yet ends here as well, so an empty result need not mean a broken
    // encoder.
    if (avcodec_receive_packet(context.get(), packet.get()) < 0) return std::nullopt;
    return Sample({packet->data, packet->data + packet->size}, {}, (packet->flags & AV_PKT_FLAG_KEY) != 0);
}

std::unique_ptr<PictureDecoder> PictureDecoder::Open(PictureCodec codec, Size size) {
    // Colour planes have half the width and height, which odd sizes would not divide into.
    if (size.IsEmpty() || size.width % 2 != 0 || size.height % 2 != 0) return nullptr;
    // Multiplied in 64 bits, so that huge sizes cannot wrap round to a small product. 1920x1088
    // itself still passes.
    if (int64_t{size.width} * size.height > kMaxDecodedPixels) return nullptr;
    auto state = Prepare(avcodec_find_decoder_by_name(NamesOf(codec).decoder), size, Frame(av_frame_alloc()));
    if (!state) return nullptr;
    state->context->max_pixels = kMaxDecodedPixels;
    if (avcodec_open2(state->context.get(), nullptr, nullptr) < 0) return nullptr;
    return std::make_unique<PictureDecoder>(std::move(state));
}

PictureDecoder::PictureDecoder(std::unique_ptr<CodecState> state) : m_State(std::move(state)) {}
PictureDecoder::~PictureDecoder() = default;

std::optional<Sample> PictureDecoder::Decode(std::span<const uint8_t> encoded) {
    auto& [format, context, frame, packet] = *m_State;

    // An empty packet would end the stream. A new one has the padding that decoders read into.
    av_packet_unref(packet.get());
    if (encoded.empty() || av_new_packet(packet.get(), static_cast<int>(encoded.size())) < 0) return std::nullopt;
    std::ranges::copy(encoded, packet->data);
    if (avcodec_send_packet(context.get(), packet.get()) < 0) return std::nullopt;

    std::optional<Sample> newest;
    // Takes out everything the packet yielded, so that the decoder has room for the next one. Of
    // several pictures only the last fitting one is returned; if none fits, the result is empty.
    while (avcodec_receive_frame(context.get(), frame.get()) >= 0) {
        if (!Shows(*frame, format.size)) continue;
        std::vector<uint8_t> picture(format.PictureBytes());
        CopyFromFrame(*frame, format, picture);
        newest.emplace(std::move(picture));
    }
    return newest;
}

}  // namespace ilumerio::graph
