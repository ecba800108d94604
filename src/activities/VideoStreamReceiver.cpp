/*
 * Downloads a film on the activity's thread while a second thread opens and starts the player on
 * the same source. Bytes pass from the connection into the source filter, which the player was
 * opened on. When the download ends, well or badly, the first thread stays until Stop, so what has
 * arrived can go on playing.
 */
#include "activities/VideoStreamReceiver.h"

#include "media/video/MediaKind.h"
#include "media/video/PeerSourceFilter.h"
#include "media/video/VideoPlayer.h"

namespace ilumerio {
namespace {

constexpr double kBufferingSeconds = 5;
constexpr uint64_t kBufferingBytesWithoutDuration = 1 << 20;

// A film of 60,000,000 bytes that lasts 600 seconds needs 100,000 bytes a second, so 500,000 are
// buffered. The cap keeps the goal within the window.
uint64_t BufferingBytes(uint64_t size, std::chrono::duration<double> duration) {
    if (duration.count() <= 0) return kBufferingBytesWithoutDuration;
    const double bytes = static_cast<double>(size) / duration.count() * kBufferingSeconds;
    return static_cast<uint64_t>(std::min<double>(bytes, VideoStreamReceiver::kWindowSize));
}

}  // namespace

void VideoStreamReceiver::Stop() {
    Activity::Stop();
    m_Stopped.Set();
}

void VideoStreamReceiver::Run() {
    const auto header = m_Connection.Connect() ? StreamHeader::Read(m_Connection) : std::nullopt;
    if (!header) {
        ReportLoss(ChannelEventCode::ReceiveFailed);
        return ReportLoss(ChannelEventCode::PlaybackFailed);
    }
    const auto kind = static_cast<MediaKind>(header->media[0]);
    // Nothing could play it, so the film is not taken, and the sender hears no completion.
    if (!ContainerOf(kind)) return Report(ChannelEventCode::PlaybackFailed);
    PeerSourceFilter source(*header);
    VideoPlayer player([this](ChannelEventCode code) { Report(code); }, m_SpeakerDevice);
    // Declared after the source and the player, so it is joined before either is destroyed. The
    // aborts at the end come before that join.
    const std::jthread starter([&] { Play(source, player, kind); });

    Receive(source);
    source.EndOfInput();
    m_Stopped.Wait();
    player.Abort();
    source.Abort();
}

void VideoStreamReceiver::Receive(PeerSourceFilter& source) {
    std::array<uint8_t, 32768> buffer;
    // No read asks for more than the film still lacks. The completion message is sent only after
    // this loop has run out, since each failure returns first.
    while (const uint64_t outstanding = source.Outstanding()) {
        const int count = m_Connection.Read({buffer.data(), std::min<uint64_t>(buffer.size(), outstanding)});
        if (count < 0) return ReportLoss(ChannelEventCode::ReceiveFailed);
        if (!source.Append(ByteView(buffer).first(count))) return Report(ChannelEventCode::ReceiveFailed);
        m_BytesReceived = static_cast<int64_t>(source.Received());
        ReportProgress();
    }
    Report(ChannelEventCode::Progress);
    CompletionMessage::Send(m_Connection);
}

void VideoStreamReceiver::Play(PeerSourceFilter& source, VideoPlayer& player, MediaKind kind) {
    if (!source.WaitForLead()) return ReportLoss(ChannelEventCode::PlaybackFailed);
    if (!player.Open(source, kind)) return Report(ChannelEventCode::PlaybackFailed);
    source.SetBuffering(BufferingBytes(source.Length(), player.Duration()),
                        [&player](bool on) { player.SetBuffering(on); });
    if (!player.Start(m_Placement)) Report(ChannelEventCode::PlaybackFailed);
}

}  // namespace ilumerio
