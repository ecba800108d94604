/*
 * Encodes pictures as WMV2 and 16-bit sound as WMA2, and lets libavformat interleave both into one
 * file. Everything lives in a `State` that `Open` installs once the header is written and that the
 * first failure or `Finish` takes away; the other methods fail when it is null. Destroying it
 * removes the file as long as `unfinishedPath` is set. Pictures are timed by their own time, sound
 * by the number of samples encoded so far.
 */
#include "platform/graph/files/FileSink.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <unistd.h>

#include "platform/graph/Ffmpeg.h"
#include "platform/graph/Scaler.h"
#include "platform/system/Files.h"

namespace ilumerio::graph {
namespace {

// After `Finish` has closed the file `pb` is null, and closing it again does nothing.
void CloseOutput(AVFormatContext* output) {
    avio_closep(&output->pb);
    avformat_free_context(output);
}

struct Encoder {
    CodecContext context;
    AVStream* stream = nullptr;
    // In units of the codec's time base: the first free tick for pictures, the samples encoded so
    // far for sound.
    int64_t nextTime = 0;

    explicit Encoder(AVCodecID codec) : context(avcodec_alloc_context3(avcodec_find_encoder(codec))) {}

    // The codec's settings must be complete by now. Its parameters are copied after opening,
    // because the encoder fills in some of them only then.
    bool AddTo(AVFormatContext& output) {
        stream = avformat_new_stream(&output, nullptr);
        stream->time_base = context->time_base;
        return avcodec_open2(context.get(), nullptr, nullptr) == 0 &&
               avcodec_parameters_from_context(stream->codecpar, context.get()) >= 0;
    }

    /// A null frame drains the encoder.
    bool Write(AVFormatContext& output, const AVFrame* frame) const {
        const Packet packet(av_packet_alloc());
        if (avcodec_send_frame(context.get(), frame) < 0) return false;
        // One frame can yield no packet or several.
        while (avcodec_receive_packet(context.get(), packet.get()) == 0) {
            // Writing the header may have changed the stream's time base. With 25 pictures a
            // second and a stream in milliseconds, tick 5 becomes 200.
            av_packet_rescale_ts(packet.get(), context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(&output, packet.get()) < 0) return false;
        }
        return true;
    }
};

}  // namespace

struct FileSink::State {
    std::string unfinishedPath;
    Handle<AVFormatContext, CloseOutput> output;
    Encoder video{AV_CODEC_ID_WMV2};
    Encoder audio{AV_CODEC_ID_WMAV2};

    Format input;
    Format encoded;
    Scaler scaler;
    std::vector<uint8_t> scaled;
    std::vector<int16_t> sound;  ///< Less than one frame of the encoder.

    // Runs before the members are destroyed, so the file may still be open; Linux allows removing
    // it then.
    ~State() {
        if (!unfinishedPath.empty()) RemoveFile(unfinishedPath);
    }

    // Counts the samples of all channels together: 2048 per channel in stereo make 4096. Valid
    // once the encoder is open, which sets `frame_size`.
    size_t SoundFrameSize() const {
        return static_cast<size_t>(audio.context->frame_size) * audio.context->ch_layout.nb_channels;
    }

    // Needs at least `SoundFrameSize` samples in `sound`, and takes that many from its front.
    bool EncodeSoundFrame() {
        const Frame frame(av_frame_alloc());
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->nb_samples = audio.context->frame_size;
        frame->pts = audio.nextTime;
        av_channel_layout_copy(&frame->ch_layout, &audio.context->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
        const size_t channels = frame->ch_layout.nb_channels;
        for (size_t i = 0; i < SoundFrameSize(); ++i) {
            // The input interleaves the channels while the encoder wants a plane for each: in
            // stereo, sample 5 goes to index 2 of plane 1. Dividing by 32768 maps -32768 to -1.
            reinterpret_cast<float*>(frame->data[i % channels])[i / channels] = static_cast<float>(sound[i]) / 32768;
        }
        sound.erase(sound.begin(), sound.begin() + static_cast<ptrdiff_t>(SoundFrameSize()));
        audio.nextTime += frame->nb_samples;
        return audio.Write(*output, frame.get());
    }
};

FileSink::FileSink() {
    SilenceFfmpeg();
}

FileSink::~FileSink() = default;

bool FileSink::Open(const std::string& path, const FilmEncoding& encoding, const Format& pictures,
                    const Format& sound) {
    auto state = std::make_unique<State>();
    state->input = pictures;
    state->encoded = {Subtype::I420, encoding.size};

    AVCodecContext& video = *state->video.context;
    video.width = encoding.size.width;
    video.height = encoding.size.height;
    video.pix_fmt = AV_PIX_FMT_YUV420P;
    video.time_base = {1, encoding.pictureRate};
    video.gop_size = encoding.secondsPerKeyFrame * encoding.pictureRate;
    video.bit_rate = encoding.videoBitRate;

    AVCodecContext& audio = *state->audio.context;
    audio.sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio.sample_rate = sound.rate;
    audio.time_base = {1, sound.rate};
    audio.bit_rate = encoding.audioBitRate;
    av_channel_layout_default(&audio.ch_layout, sound.channels);

    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, encoding.container, nullptr) < 0) return false;
    state->output.reset(output);
    // The "file:" prefix keeps a path with a colon from being taken for a protocol.
    if (!state->audio.AddTo(*output) || !state->video.AddTo(*output) ||
        avio_open(&output->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE) < 0) {
        return false;
    }
    // Set only after the file was opened here, so a failed open does not remove what is at that
    // path.
    state->unfinishedPath = path;
    state->scaled.resize(state->encoded.PictureBytes());
    if (avformat_write_header(output, nullptr) >= 0) m_State = std::move(state);
    return m_State != nullptr;
}

bool FileSink::WriteVideo(const Sample& picture) {
    if (!m_State) return false;
    State& state = *m_State;
    const int64_t tick =
        av_rescale_q(picture.time.count(), {1, MediaTime::period::den}, state.video.context->time_base);
    // Not a failure: the encoder needs rising times, so a picture that is late or shares a tick is
    // skipped. At 25 a second, 0.08 s and 0.09 s both round to tick 2, and the second is left out.
    if (tick < state.video.nextTime) return true;
    state.video.nextTime = tick + 1;

    const Frame frame = AllocatePicture(state.encoded);
    if (frame && state.scaler.Scale(state.input, picture.Data(), state.encoded, state.scaled)) {
        CopyToFrame(state.encoded, state.scaled, *frame);
        frame->pts = tick;
        if (state.video.Write(*state.output, frame.get())) return true;
    }
    m_State.reset();
    return false;
}

bool FileSink::WriteAudio(std::span<const int16_t> samples) {
    if (m_State) m_State->sound.insert(m_State->sound.end(), samples.begin(), samples.end());
    // Less than a frame stays behind for the next call. The state is tested each time round
    // because a failure resets it.
    while (m_State && m_State->sound.size() >= m_State->SoundFrameSize()) {
        if (!m_State->EncodeSoundFrame()) m_State.reset();
    }
    return m_State != nullptr;
}

bool FileSink::Finish() {
    // Fills the last frame with silence. `WriteAudio` leaves less than a frame, so the difference
    // is positive: 1000 samples held of 4096 get 3096 zeros.
    if (m_State) WriteAudio(std::vector<int16_t>(m_State->SoundFrameSize() - m_State->sound.size()));
    const std::unique_ptr<State> state = std::move(m_State);
    // Each picture that is encoded leaves `nextTime` at 1 or more, so 0 means there was none.
    if (!state || state->video.nextTime == 0) return false;
    AVFormatContext& output = *state->output;
    // The order matters: both encoders are drained before the trailer is written, and `pb->error`
    // is read before closing makes `pb` null. The file is synced last, through a new descriptor,
    // which covers what was written through the old one.
    const bool whole = state->video.Write(output, nullptr) && state->audio.Write(output, nullptr) &&
                       av_write_trailer(&output) == 0 && output.pb->error == 0 && avio_closep(&output.pb) == 0 &&
                       fsync(OpenFile(state->unfinishedPath, OpenMode::Read).Get()) == 0;
    if (whole) state->unfinishedPath.clear();
    return whole;
}

}  // namespace ilumerio::graph
