/*
 * Reads a film through libavformat and sorts its packets into one queue per chosen track, so that
 * two threads can share a single input. Whichever thread finds its own queue empty becomes the
 * reader: it lets go of the lock, fetches one packet, files it under the track it belongs to and
 * wakes the other. FFmpeg calls back into this code for a `ByteSource`'s bytes, for opening
 * streams, and while it waits, to learn whether to give up. A film has to be opened, then its
 * tracks selected, and then read; the later steps use the input without checking for it.
 */
#include "platform/graph/files/Demuxer.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/graph/Ffmpeg.h"

namespace ilumerio::graph {
namespace {

using Steady = std::chrono::steady_clock;

constexpr char kNetworkProtocols[] = "http,https,httpproxy,tls,tcp,udp,rtp,rtmp,mmst,mmsh,crypto";
constexpr int kReadSize = 8192;
constexpr int64_t kPeerProbeSize = 65536;     // Every byte probed must arrive before a peer's film can start.
constexpr size_t kMaxQueuedBytes = 64 << 20;  // Of one track, read ahead for it by the other's thread.
constexpr std::chrono::milliseconds kStallTime{500};
constexpr AVRational kMediaTimeBase{1, MediaTime::period::den};

// The buffer is freed through the context because FFmpeg may have replaced the one it was given,
// and freeing the context does not free it.
void FreeIo(AVIOContext* io) {
    av_freep(&io->buffer);
    avio_context_free(&io);
}

// Keeps the read position that FFmpeg expects and a `ByteSource` lacks. A null source means that
// the film comes from a URL; `OpenNested` and `ReadNext` tell the two cases apart by it.
struct Cursor {
    ByteSource* source = nullptr;
    int64_t position = 0;

    static int Read(void* opaque, uint8_t* buffer, int size) {
        auto& cursor = *static_cast<Cursor*>(opaque);
        const int count = static_cast<int>(cursor.source->ReadAt(cursor.position, {buffer, static_cast<size_t>(size)}));
        cursor.position += count;
        if (count > 0) return count;
        // Short of the end it is a failure: a film whose bytes stop coming has not ended.
        return static_cast<uint64_t>(cursor.position) < cursor.source->Length() ? AVERROR(EIO) : AVERROR_EOF;
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto& cursor = *static_cast<Cursor*>(opaque);
        // FFmpeg asks for the length this way; the position must not move.
        if (whence == AVSEEK_SIZE) return static_cast<int64_t>(cursor.source->Length());
        return whence == SEEK_SET && offset >= 0 ? cursor.position = offset : AVERROR(EINVAL);
    }
};

struct TrackQueue {
    // -1 matches no packet, so those of a track that was not selected are dropped.
    int stream = -1;
    std::deque<Packet> packets;
    size_t bytes = 0;
};

}  // namespace

// Members are destroyed from the last to the first, so the input goes before the `io` it reads
// through, and that before the cursor.
struct Demuxer::State {
    Cursor cursor;
    Handle<AVIOContext, FreeIo> io;
    Handle<AVFormatContext, avformat_close_input> input;
    decltype(AVFormatContext::io_open) openByDefault = nullptr;

    // Guards the queues, `reading` and `ended` once the tracks' threads run.
    std::mutex mutex;
    std::condition_variable changed;
    std::array<TrackQueue, 2> tracks;
    bool reading = false;
    bool ended = false;

    // For the thread that reads.
    std::optional<Steady::time_point> readingSince;
    bool stalled = false;

    TrackQueue& Of(Track track) { return tracks[static_cast<size_t>(track)]; }
    TrackQueue& OtherThan(Track track) { return Of(track == Track::Video ? Track::Audio : Track::Video); }

    // Takes the packet over; one that belongs to neither track is freed on return. The size of the
    // `AVPacket` itself counts too, so that many tiny packets also reach the limit, and `Read`
    // subtracts the same sum.
    void Queue(Packet packet) {
        for (TrackQueue& queue : tracks) {
            if (queue.stream != packet->stream_index) continue;
            queue.bytes += packet->size + sizeof(AVPacket);
            queue.packets.push_back(std::move(packet));
            return;
        }
    }

    // FFmpeg calls this for the film's own URL and for what a playlist names. A film from a
    // `ByteSource` gets its bytes through the cursor, so any open on its behalf is refused.
    static int OpenNested(AVFormatContext* context, AVIOContext** io, const char* url, int flags,
                          AVDictionary** options) {
        const auto& state = *static_cast<State*>(context->opaque);
        if (state.cursor.source) return AVERROR(EPERM);
        // Stands in when the caller passes no options, since "tls_verify" needs a dictionary to
        // travel in. What the protocol leaves in it is freed below.
        AVDictionary* none = nullptr;
        av_dict_set(options ? options : &none, "tls_verify", "1", 0);
        const int result = state.openByDefault(context, io, url, flags, options ? options : &none);
        av_dict_free(&none);
        return result;
    }
};

Demuxer::Demuxer() : m_State(std::make_unique<State>()) {
    SilenceFfmpeg();
}

Demuxer::~Demuxer() = default;

bool Demuxer::Open(const std::string& url, Reach reach) {
    // "mms:" stands for either of two transports.
    if (url.starts_with("mms:") || url.starts_with("MMS:")) {
        return OpenInput("mmst" + url.substr(3), nullptr, reach) || OpenInput("mmsh" + url.substr(3), nullptr, reach);
    }
    return OpenInput(url, nullptr, reach);
}

bool Demuxer::Open(ByteSource& source, const char* container) {
    m_State->cursor = {&source};
    auto* buffer = static_cast<uint8_t*>(av_malloc(kReadSize));
    m_State->io.reset(avio_alloc_context(buffer, kReadSize, 0, &m_State->cursor, Cursor::Read, nullptr, Cursor::Seek));
    return OpenInput("", container, Reach::NetworkOnly);
}

void Demuxer::SetAborted(bool aborted) {
    m_Aborted = aborted;
    // Under the lock, so that a reader between its look at the flag and its wait cannot miss it.
    const std::lock_guard lock(m_State->mutex);
    m_State->changed.notify_all();
}

bool Demuxer::OpenInput(const std::string& url, const char* container, Reach reach) {
    // The callbacks, the whitelist and `pb` must be in place before `avformat_open_input`, which
    // already uses them.
    AVFormatContext* input = avformat_alloc_context();
    input->opaque = m_State.get();
    input->interrupt_callback = {[](void* self) -> int { return static_cast<Demuxer*>(self)->OnWaiting(); }, this};
    m_State->openByDefault = std::exchange(input->io_open, State::OpenNested);
    if (reach == Reach::NetworkOnly) input->protocol_whitelist = av_strdup(kNetworkProtocols);
    input->pb = m_State->io.get();
    if (input->pb) input->probesize = kPeerProbeSize;

    // What the format and the protocols leave of the options, "tls_verify" among them, comes back to be freed here.
    AVDictionary* unused = nullptr;
    const int opened =
        avformat_open_input(&input, url.c_str(), container ? av_find_input_format(container) : nullptr, &unused);
    av_dict_free(&unused);
    // A failed open has freed the context itself, so the state takes over an opened one only.
    if (opened < 0) return false;
    m_State->input.reset(input);
    return avformat_find_stream_info(input, nullptr) >= 0 && !m_Aborted;
}

// FFmpeg polls this while it blocks, and gives up when it returns true. `readingSince` is set only
// while a packet is read from a URL, so neither opening nor a `ByteSource` reports a stall. The
// exchange makes it one report per read: polled 400, 600 and 700 ms into a read, it reports at
// 600.
bool Demuxer::OnWaiting() {
    State& state = *m_State;
    if (state.readingSince && Steady::now() - *state.readingSince > kStallTime && m_OnStall &&
        !std::exchange(state.stalled, true)) {
        m_OnStall(true);
    }
    return m_Aborted;
}

MediaTime Demuxer::Duration() const {
    constexpr int64_t kLongest = INT64_MAX / 100;
    // An unknown duration is a huge negative number and becomes 0. The upper limit leaves a factor
    // of 100 for the conversion from microseconds to the unit of `MediaTime`.
    return std::chrono::microseconds(std::clamp<int64_t>(m_State->input->duration, 0, kLongest));
}

MediaTime Demuxer::TimeOf(const AVStream& stream, int64_t timestamp) const {
    constexpr int64_t kFarthest = int64_t{1}
                                  << 55;  // A century: whatever a file claims, sums of times cannot overflow.
    const auto convert = [&](int64_t time, AVRational base) {
        return std::clamp(av_rescale_q(time, base, kMediaTimeBase), -kFarthest, kFarthest);
    };
    const int64_t start = m_State->input->start_time;
    // With a time base of 1/90000, timestamp 180000 is 2 s; in a film whose `start_time` is 500000
    // microseconds the result is 1.5 s.
    return MediaTime(convert(timestamp, stream.time_base) -
                     (start == AV_NOPTS_VALUE ? 0 : convert(start, {1, AV_TIME_BASE})));
}

const AVStream* Demuxer::Select(Track track) {
    const AVFormatContext& input = *m_State->input;
    const AVMediaType type = track == Track::Video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    // The picture that a sound file carries as its cover is no film.
    const auto usable = [&](int index) {
        const AVStream& stream = *input.streams[index];
        return stream.codecpar->codec_type == type && (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
    };
    int index = av_find_best_stream(m_State->input.get(), type, -1, -1, nullptr, 0);
    // FFmpeg's best stream may be a cover picture; the first usable stream then takes its place,
    // if there is one.
    if (index >= 0 && !usable(index)) {
        index = -1;
        for (int each = 0; each < static_cast<int>(input.nb_streams) && index < 0; ++each)
            if (usable(each)) index = each;
    }
    m_State->Of(track).stream = index;
    return index < 0 ? nullptr : input.streams[index];
}

void Demuxer::Deselect(Track track) {
    // Also drops what is queued. A selected track that nobody reads would fill up past
    // `kMaxQueuedBytes` and hold the other track's thread back.
    m_State->Of(track) = {};
}

bool Demuxer::Read(Track track, AVPacket& packet) {
    State& state = *m_State;
    std::unique_lock lock(state.mutex);
    TrackQueue& queue = state.Of(track);
    while (queue.packets.empty()) {
        if (m_Aborted || state.ended) return false;
        // The limit is checked before a read, so a queue can exceed it by one packet. The other
        // thread can always get on, because its overfull queue has packets to take, and taking one
        // wakes this thread.
        if (state.reading || state.OtherThan(track).bytes > kMaxQueuedBytes) {
            state.changed.wait(lock);
            continue;
        }
        state.reading = true;
        // Without the lock the other thread can empty its queue while this one waits for the
        // network; `reading` keeps it out of FFmpeg meanwhile.
        lock.unlock();
        Packet next(av_packet_alloc());
        const bool more = ReadNext(*next);
        lock.lock();
        state.reading = false;
        if (more) state.Queue(std::move(next));
        // An abort does not count as the end, so reading can go on after `SetAborted(false)`. Any
        // other failure ends both tracks, as `ended` is not cleared again.
        state.ended = !more && !m_Aborted;
        state.changed.notify_all();
    }
    av_packet_move_ref(&packet, queue.packets.front().get());
    queue.packets.pop_front();
    // The move has brought the size along, so this takes off exactly what `Queue` added.
    queue.bytes -= packet.size + sizeof packet;
    state.changed.notify_all();
    return true;
}

bool Demuxer::ReadNext(AVPacket& packet) {
    State& state = *m_State;
    if (!state.cursor.source) state.readingSince = Steady::now();
    const int result = av_read_frame(state.input.get(), &packet);
    state.readingSince.reset();
    // `stalled` is set only when there is a handler, so it can be called here without a check.
    if (std::exchange(state.stalled, false)) m_OnStall(false);
    if (result < 0) m_Failed = result != AVERROR_EOF && !m_Aborted;
    return result >= 0;
}

}  // namespace ilumerio::graph
