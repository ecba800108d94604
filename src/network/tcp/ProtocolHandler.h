#pragma once

#include <string_view>

#include "network/tcp/ByteQueue.h"

namespace ilumerio {

class TCP;

/// Hears a `TCP` connection, on that connection's thread and under its notifier lock.
/// It also keeps the bytes that its protocol's parser has not consumed yet.
class ProtocolHandler {
public:
    ProtocolHandler();
    virtual ~ProtocolHandler();

    virtual void OnConnected(TCP& connection) = 0;

    /// The lookup, the connect or a TLS handshake has failed.
    virtual void OnConnectFailed(TCP& connection) = 0;
    virtual void OnSocketError(TCP& connection) = 0;

    /// At most 16384 bytes under TLS and 131072 in the clear. The last call has none and `closed` set. False ends the
    /// connection.
    virtual bool OnData(TCP& connection, std::string_view data, bool closed) = 0;

    /// The fewest bytes that are sure to come and worth a wake-up: a read in the clear waits for up to so many.
    virtual size_t BytesAwaited() const { return 1; }

    /// Reserved: a connection never reconnects.
    virtual void OnReconnect(int /*attempt*/, bool /*ok*/) {}

    /// False, with the buffer unchanged, when there is no memory.
    bool AppendToReadBuffer(std::string_view data);

    /// False, with the buffer unchanged, when it is empty or holds fewer bytes.
    bool RemoveHeadFromReadBuffer(size_t count);

    /// Valid until the next append.
    std::string_view ReadBuffer() const { return AsText(m_Buffer.View()); }

private:
    ByteQueue m_Buffer;
};

}  // namespace ilumerio
