#pragma once

#include <chrono>
#include <cstddef>

#include "platform/net/Endpoint.h"
#include "platform/system/FileDescriptor.h"

namespace ilumerio {

enum class IoStatus {
    Ok,
    WouldBlock,  ///< Nothing can be done now: wait with a `Poller`.
    Closed,      ///< The other end of a stream has finished.
    Failed,      ///< `errno` says why.
};

struct IoResult {
    IoStatus status = IoStatus::Failed;
    size_t size = 0;

    explicit operator bool() const { return status == IoStatus::Ok; }
};

/// What all sockets have in common. A socket is IPv4, owns its descriptor, moves, and never blocks or raises SIGPIPE.
/// Threads may share its const operations. Closing wakes nobody: stop and join the threads that use it first.
class Socket {
public:
    explicit operator bool() const { return static_cast<bool>(m_Descriptor); }
    int Descriptor() const { return m_Descriptor.Get(); }
    void Close() { m_Descriptor.Close(); }

    /// Null while unbound.
    Endpoint LocalEndpoint() const;

    /// For a wait that need not be interrupted. True also when the next read would report an error.
    bool WaitReadable(std::chrono::nanoseconds timeout) const;

    /// The system may grant less.
    bool SetReceiveBufferSize(int bytes) const;
    bool SetSendBufferSize(int bytes) const;
    /// A wait for readable, and a blocking read, go on until so many bytes have come, or the stream's end.
    bool SetReceiveLowWater(int bytes) const;

protected:
    Socket() = default;
    explicit Socket(FileDescriptor descriptor) : m_Descriptor(std::move(descriptor)) {}

    static FileDescriptor Create(int type);

    /// Closes the socket on failure, and keeps `errno`.
    bool BindOrClose(Endpoint local);
    void CloseKeepingError();
    bool SetOption(int level, int name, int value) const;

private:
    FileDescriptor m_Descriptor;
};

}  // namespace ilumerio
