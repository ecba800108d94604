#include "activities/FileReceiver.h"

#include "activities/FileCopy.h"
#include "network/rudp/StreamHeader.h"

namespace ilumerio {

void FileReceiver::Run() {
    const auto header = m_Connection.Connect() ? StreamHeader::Read(m_Connection) : std::nullopt;
    if (!header) return ReportLoss(ChannelEventCode::ReceiveFailed);
    // A tail, which only players are sent, would be stored as the file's start.
    FileDescriptor file = header->TailSize() == 0 ? CreateUniqueFile(m_Path) : FileDescriptor();
    if (!file) return Report(ChannelEventCode::ReceiveFailed);
    Report(ChannelEventCode::ReceiveStarted);

    const auto count = [this](size_t bytes) {
        m_BytesReceived += static_cast<int64_t>(bytes);
        ReportProgress();
    };
    switch (ReceiveFileBytes(m_Connection, header->fileSize, std::move(file), count)) {
    case CopyResult::Done:
        CompletionMessage::Send(m_Connection);
        return Report(ChannelEventCode::ReceiveCompleted);
    case CopyResult::FileFailed:
        return Report(ChannelEventCode::ReceiveFailed);
    case CopyResult::ConnectionEnded:
        return ReportLoss(ChannelEventCode::ReceiveFailed);
    }
}

}  // namespace ilumerio
