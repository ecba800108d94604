#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "network/rudp/StreamHeader.h"
#include "platform/graph/files/Demuxer.h"
#include "platform/system/FileDescriptor.h"

namespace ilumerio {

/// A film that a peer is streaming, kept in an unlinked temporary file so that it can be read at any position.
/// One thread appends what arrives, and others read.
class PeerSourceFilter final : public graph::ByteSource {
public:
    explicit PeerSourceFilter(const StreamHeader& header);

    /// The stream's next bytes: the tail first, then the file from its start. False when they cannot be stored.
    bool Append(ByteView bytes);

    /// Nothing more will come; what has come can still be read.
    void EndOfInput();

    /// Of the file from its start.
    uint64_t Received() const;
    uint64_t Outstanding() const;

    /// False when the input ends first.
    bool WaitForLead();

    /// From now on a read that runs dry tells `onBuffering`, and waits until `bytes` more have come.
    void SetBuffering(uint64_t bytes, std::function<void(bool buffering)> onBuffering);

    size_t ReadAt(uint64_t position, std::span<uint8_t> buffer) override;
    uint64_t Length() const override { return m_Header.fileSize; }
    void Abort() override;

private:
    /// How many bytes from `position` on are in the file.
    uint64_t StoredFrom(uint64_t position) const;
    bool WaitFor(std::unique_lock<std::mutex>& lock, uint64_t position, uint64_t count);

    const StreamHeader m_Header;
    const FileDescriptor m_Spool;

    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    uint64_t m_TailReceived = 0;
    uint64_t m_Received = 0;
    bool m_Ended = false;
    bool m_Aborted = false;
    uint64_t m_BufferingBytes = 1;
    std::function<void(bool)> m_OnBuffering;
};

/// Fills in the kind of the film at `path`, and the tail and lead that a player reads before it can start.
/// False when it is no film that can be streamed.
bool DescribeFilm(const std::string& path, StreamHeader& header);

}  // namespace ilumerio
