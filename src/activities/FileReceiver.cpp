#include "activities/FileReceiver.h"

#include "activities/FileCopy.h"
#include "network/rudp/StreamHeader.h"
#include "platform/system/Files.h"

namespace ilumerio {

void FileReceiver::Run() {
    const auto header = m_Connection.Connect() ? StreamHeader::Read(m_Connection) : std::nullopt;
    if (!header) return ReportLoss(ChannelEventCode::ReceiveFailed);
    // A tail, which only players are sent, would be stored as the file's start.
    CreatedFile target = header->TailSize() == 0 ? CreateUniqueFile(m_Path) : CreatedFile();
    if (!target.file) return Report(ChannelEventCode::ReceiveFailed);
    Report(ChannelEventCode::ReceiveStarted);

    const auto count = [this](size_t bytes) {
        m_BytesReceived += static_cast<int64_t>(bytes);
        ReportProgress();
    };
    const CopyResult result = ReceiveFileBytes(m_Connection, header->fileSize, std::move(target.file), count);
    // A part of the file would pass for all of it, and it may be what fills the disk.
    if (result != CopyResult::Done) RemoveFile(target.path);
    switch (result) {
    case CopyResult::Done:
        m_Completed = true;
        CompletionMessage::Send(m_Connection);
        return Report(ChannelEventCode::ReceiveCompleted);
    case CopyResult::DiskFull:
        m_DiskFull = true;
        [[fallthrough]];
    case CopyResult::FileFailed:
        return Report(ChannelEventCode::ReceiveFailed);
    case CopyResult::ConnectionEnded:
        return ReportLoss(ChannelEventCode::ReceiveFailed);
    }
}

}  // namespace ilumerio
