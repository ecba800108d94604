/*
 * Decodes one track of a film on a thread of its own and delivers I420 pictures or 16-bit PCM.
 * Open selects the track and prepares the codec, which fixes the output format; Start launches the
 * thread. That thread reads packets from the demuxer, feeds the codec, and gives each frame a time
 * and a conversion before it goes downstream. Pictures may also move the graph's clock when their
 * times jump. A stop or an abort ends the thread without reporting an end of stream.
 */
#include "platform/graph/files/Decoder.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

#include "platform/graph/Clock.h"
#include "platform/graph/Ffmpeg.h"
#include "platform/system/ThisThread.h"

namespace ilumerio::graph {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kMaxPixels = 8192 * 4320;
constexpr int kUsualPictureRate = 25;
constexpr int kLowestSampleRate = 8000;
constexpr int kHighestSampleRate = 48000;
constexpr auto kMostLate = 500ms;
constexpr auto kMostEarly = 5s;

}  // namespace

struct Decoder::Codec {
    const AVStream* stream = nullptr;
    CodecContext context;
    Handle<SwsContext, sws_freeContext> scaler;
    Handle<SwrContext, swr_free> resampler{swr_alloc()};
    Frame picture;
};

Decoder::Decoder(Demuxer& demuxer, Track track)
    : m_Demuxer(demuxer), m_Track(track), m_Codec(std::make_unique<Codec>()) {}

Decoder::~Decoder() = default;

std::unique_ptr<Decoder> Decoder::Open(Demuxer& demuxer, Track track) {
    auto decoder = std::make_unique<Decoder>(demuxer, track);
    if (decoder->Prepare()) return decoder;
    // Undoes the selection made in Prepare.
    demuxer.Deselect(track);
    return nullptr;
}

bool Decoder::Prepare() {
    m_Codec->stream = m_Demuxer.Select(m_Track);
    if (!m_Codec->stream) return false;
    const AVCodecParameters& parameters = *m_Codec->stream->codecpar;
    // For an unknown codec the decoder is null; avcodec_open2 then fails and the track is refused.
    m_Codec->context.reset(avcodec_alloc_context3(avcodec_find_decoder(parameters.codec_id)));
    AVCodecContext* context = m_Codec->context.get();
    context->max_pixels = kMaxPixels;
    context->pkt_timebase = m_Codec->stream->time_base;
    if (avcodec_parameters_to_context(context, &parameters) < 0 || avcodec_open2(context, nullptr, nullptr) < 0)
        return false;

    if (m_Track == Track::Audio) {
        // Sound at 96000 Hz with 6 channels goes out at 48000 Hz with 2; the resampler does the
        // conversion.
        SetOutputFormat({Subtype::Pcm,
                         {},
                         std::clamp(context->sample_rate, kLowestSampleRate, kHighestSampleRate),
                         std::clamp(context->ch_layout.nb_channels, 1, 2)});
        return true;
    }
    // The division drops the fraction: 30000/1001 becomes 29. An unknown rate becomes
    // kUsualPictureRate.
    const AVRational rate = m_Codec->stream->avg_frame_rate;
    SetOutputFormat({Subtype::I420,
                     {context->width & ~1, context->height & ~1},
                     rate.num > 0 && rate.den > 0 ? std::max(1, rate.num / rate.den) : kUsualPictureRate});
    if (OutputFormat().PictureBytes() > 0) m_Codec->picture = AllocatePicture(OutputFormat());
    return m_Codec->picture != nullptr;
}

bool Decoder::Start() {
    m_Thread = std::jthread([this](const std::stop_token& stop) { Decode(stop); });
    return true;
}

void Decoder::Decode(const std::stop_token& stop) {
    SetThisThreadName(m_Track == Track::Video ? "Film pictures" : "Film sound");
    const Packet packet(av_packet_alloc());
    const Frame frame(av_frame_alloc());
    const auto stopping = [&] { return stop.stop_requested() || m_Demuxer.IsAborted(); };
    for (bool more = true; more;) {
        more = m_Demuxer.Read(m_Track, *packet);
        if (stopping()) return;
        // At the end of the track a null packet makes the codec give out the frames it still
        // holds, and the loop then ends. The result is not looked at: a packet that the codec
        // refuses costs its frames, not the film.
        avcodec_send_packet(m_Codec->context.get(), more ? packet.get() : nullptr);
        av_packet_unref(packet.get());
        while (!stopping() && avcodec_receive_frame(m_Codec->context.get(), frame.get()) == 0)
            DeliverFrame(*frame);
    }
    // Reached when no more packets come, after the codec has been drained.
    m_Demuxer.HasFailed() ? Report(Event::Error) : EndOfStream();
}

void Decoder::DeliverFrame(const AVFrame& frame) {
    const bool video = m_Track == Track::Video;
    const bool timed = frame.best_effort_timestamp != AV_NOPTS_VALUE;
    // A frame without a timestamp starts where the previous one ended.
    const MediaTime time = timed ? m_Demuxer.TimeOf(*m_Codec->stream, frame.best_effort_timestamp) : m_NextTime;
    // Set before the conversion, so a frame that fails to convert still takes up its time. At 25
    // pictures a second the step is 400000 units; 1024 samples at 48000 Hz make 213333.
    m_NextTime = time + (video ? FrameDuration(OutputFormat().rate)
                               : MediaTime(1s) * frame.nb_samples / std::max(1, frame.sample_rate));

    if (Clock* clock = GetClock(); clock && video) {
        const MediaTime early = time - clock->Now();
        // With the clock at 10 s, a picture for 16 s is 6 s early and moves the clock on instead
        // of being waited for. One for 9.4 s is 0.6 s late and sets it back just when m_LeadsClock
        // holds.
        if (early > kMostEarly || (m_LeadsClock && early < -kMostLate)) clock->Set(time);
    }
    if (auto bytes = video ? ConvertPicture(frame) : ConvertSound(frame); !bytes.empty())
        Deliver(Sample(std::move(bytes), time));
}

std::vector<uint8_t> Decoder::ConvertPicture(const AVFrame& frame) {
    const Format& format = OutputFormat();
    auto& scaler = m_Codec->scaler;
    // sws_getCachedContext returns the old context if it still fits, or frees it and makes
    // another. The handle must let go first, or it would free the same context again.
    scaler.reset(sws_getCachedContext(scaler.release(), frame.width, frame.height,
                                      static_cast<AVPixelFormat>(frame.format), format.size.width, format.size.height,
                                      AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler || sws_scale_frame(scaler.get(), m_Codec->picture.get(), &frame) < 0) return {};
    std::vector<uint8_t> bytes(format.PictureBytes());
    CopyFromFrame(*m_Codec->picture, format, bytes);
    return bytes;
}

std::vector<uint8_t> Decoder::ConvertSound(const AVFrame& frame) {
    const Frame pcm(av_frame_alloc());
    pcm->format = AV_SAMPLE_FMT_S16;
    pcm->sample_rate = OutputFormat().rate;
    av_channel_layout_default(&pcm->ch_layout, OutputFormat().channels);
    // The frame is const, but its channel layout may need a change; the clone shares the samples
    // and has its own fields.
    const Frame input(av_frame_clone(&frame));
    // A bare channel count does not say which speaker is which, so the usual layout for that count
    // is assumed.
    if (input->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&input->ch_layout, input->ch_layout.nb_channels);

    // This call allocates the samples of `pcm` and sets the resampler up if it is not yet open.
    if (swr_convert_frame(m_Codec->resampler.get(), pcm.get(), input.get()) < 0) {
        swr_close(
            m_Codec->resampler.get());  // The next frame sets it up again, for the format that the stream has now.
        return {};
    }
    // S16 is interleaved, so all channels lie in the first plane: 1024 samples of 2 channels are
    // 4096 bytes.
    return {pcm->data[0], pcm->data[0] + pcm->nb_samples * OutputFormat().channels * sizeof(int16_t)};
}

}  // namespace ilumerio::graph
