#include "media/sound/PeerStreamSource.h"

#include "network/rudp/StreamHeader.h"

namespace ilumerio {

size_t PeerStreamSource::Read(std::span<uint8_t> buffer) {
    if (Remaining() == 0 || m_Broken) return 0;
    const size_t available = m_Connection.Available();
    if (available < buffer.size() && available + buffer.size() < Remaining() &&
        m_Connection.State() == RudpState::Established) {
        m_Listener.OnPlaybackEvent(ChannelEventCode::Buffering);
        m_Connection.WaitAvailable(std::min(kBufferSize, Remaining()));
        m_Listener.OnPlaybackEvent(ChannelEventCode::BufferingEnded);
    }

    const int count = m_Connection.Read(buffer.first(std::min<uint64_t>(buffer.size(), Remaining())));
    if (count < 0) {
        m_Broken = true;
        if (!m_Connection.ClosedOrderly()) m_Listener.OnPlaybackEvent(ChannelEventCode::ReceiveFailed);
        return 0;
    }
    m_Position += count;
    m_Listener.OnPlaybackEvent(ChannelEventCode::Progress);
    if (Remaining() == 0) CompletionMessage::Send(m_Connection);
    return count;
}

}  // namespace ilumerio
