#pragma once

#include <atomic>

#include "media/sound/PlaybackListener.h"
#include "media/sound/StreamSource.h"
#include "network/rudp/RudpConnection.h"

namespace ilumerio {

/// A sound file as a peer streams it. It reports when the stream runs short, and tells the peer when all has come.
class PeerStreamSource final : public StreamSource {
public:
    /// How much must be waiting before the sound starts or goes on.
    static constexpr uint64_t kBufferSize = 50000;

    /// `position` counts the bytes read, for any thread to see.
    PeerStreamSource(RudpConnection& connection, uint64_t size, std::atomic<int64_t>& position,
                     PlaybackListener& listener)
        : m_Connection(connection), m_Size(size), m_Position(position), m_Listener(listener) {}

    size_t Read(std::span<uint8_t> buffer) override;
    void Abort() override { m_Connection.Close(); }
    void Finish() override { Skip(Remaining()); }
    uint64_t Size() const override { return m_Size; }

private:
    uint64_t Remaining() const { return m_Size - m_Position; }

    RudpConnection& m_Connection;
    const uint64_t m_Size;
    std::atomic<int64_t>& m_Position;
    PlaybackListener& m_Listener;
    bool m_Broken = false;
};

}  // namespace ilumerio
