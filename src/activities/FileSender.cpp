/*
 * Sends one file over the connection and waits for the peer's word that it has it. `Run` checks
 * the file and lets the describer fill in the header; then `Transfer` sends header, tail and data
 * in that order, or `Refuse` sends a header alone. Other threads may ask for the progress
 * meanwhile, so it rests on an atomic count, while `Completed` reads plain flags after the join.
 */
#include "activities/FileSender.h"

#include <unistd.h>

#include <array>

#include "media/video/MediaKind.h"
#include "platform/system/Files.h"

namespace ilumerio {
namespace {

constexpr std::chrono::milliseconds kFinalProgressInterval{25};

}  // namespace

void FileSender::Run() {
    const FileDescriptor file = OpenFile(m_Path, OpenMode::Read);
    const uint64_t size = FileSizeOf(m_Path);
    StreamHeader header{.fileSize = static_cast<uint32_t>(size)};
    // The header holds the size in 32 bits: 4294967301 bytes would become 5, which this comparison
    // catches.
    if (!file || size != header.fileSize) return Report(ChannelEventCode::SendFailed);
    if (m_Describe && !m_Describe(m_Path, header)) return Refuse(header.fileSize);

    switch (Transfer(file, header)) {
    case CopyResult::Done:
        return Report(ChannelEventCode::SendCompleted);
    case CopyResult::FileFailed:
    case CopyResult::DiskFull:  // Never, since it only reads.
        return Report(ChannelEventCode::SendFailed);
    case CopyResult::ConnectionEnded:
        return ReportLoss(ChannelEventCode::SendFailed);
    }
}

CopyResult FileSender::Transfer(const FileDescriptor& file, const StreamHeader& header) {
    if (!m_Connection.Accept() || !m_Connection.WriteAll(header.Encode())) return CopyResult::ConnectionEnded;
    Report(ChannelEventCode::SendStarted);

    lseek(file.Get(), header.tailOffset, SEEK_SET);
    CopyResult result = SendFileBytes(file, header.TailSize(), m_Connection);
    if (result != CopyResult::Done) return result;
    lseek(file.Get(), 0, SEEK_SET);
    // Only this pass counts as progress. It sends the tail's bytes again, so counting both passes
    // would exceed the file's size.
    result = SendFileBytes(file, header.fileSize, m_Connection, [this](size_t bytes) {
        m_BytesHanded += static_cast<int64_t>(bytes);
        ReportProgress();
    });
    if (result != CopyResult::Done) return result;
    m_AllHanded = true;

    int64_t reported = 0;
    for (bool waiting = true; waiting;) {
        waiting = !m_Connection.WaitAllAcked(kFinalProgressInterval) && m_Connection.State() == RudpState::Established;
        // Also runs after the last wait, so the final count is reported, without the limit of once
        // a second.
        if (const int64_t acked = AckedBytes(); std::exchange(reported, acked) != acked)
            Report(ChannelEventCode::Progress);
    }
    // Acknowledged bytes have only reached the peer's connection; a `FileReceiver` sends this
    // message once they are on disk.
    m_Completed = CompletionMessage::Read(m_Connection);
    return m_Completed ? CopyResult::Done : CopyResult::ConnectionEnded;
}

bool FileSender::Completed() const {
    return m_Completed || (m_AllHanded && CompletionMessage::Held(m_Connection));
}

void FileSender::Refuse(uint32_t fileSize) {
    StreamHeader header{.fileSize = fileSize};
    header.media[0] = kNoMediaKind;
    if (!m_Connection.Accept()) return ReportLoss(ChannelEventCode::SendFailed);
    // Told before the header leaves: the receiver ends the session as soon as it reads it, and that end must find the
    // film already known here as one that cannot be streamed, or it is told as a plain end.
    Report(ChannelEventCode::PlaybackFailed);
    if (!m_Connection.WriteAll(header.Encode())) return ReportLoss(ChannelEventCode::SendFailed);
    std::array<uint8_t, 64> ignored;
    while (m_Connection.Read(ignored) >= 0) {
    }
    ReportLoss(ChannelEventCode::SendFailed);
}

int64_t FileSender::AckedBytes() const {
    const int64_t handed = m_BytesHanded;
    // Header and tail can be among the unsent bytes but are not in `handed`: 0 handed and 300
    // unsent would give -300, hence the floor of 0.
    return std::max<int64_t>(0,
                             handed - static_cast<int64_t>(m_Connection.UnsentBytes() + m_Connection.InFlightBytes()));
}

}  // namespace ilumerio
