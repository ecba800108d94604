#pragma once

#include <string>
#include <vector>

#include "platform/net/Endpoint.h"
#include "xUtil/Bytes.h"

namespace ilumerio {

enum class SocketErrorCode { Udp = 0, Tcp = 1, Tls = 2 };

/// Hears a `SockTimer`, on that transport's thread. It may send and use the timers, but not destroy the transport.
class SockTimerListener {
public:
    virtual ~SockTimerListener() = default;

    /// The id of a one-shot timer is free again when this returns.
    virtual void OnTimer(int id) = 0;

    /// One datagram, or the next bytes of a stream. False ends a stream; a UDP transport goes on.
    virtual bool OnReceive(ByteView data, Endpoint from) = 0;

    virtual void OnSocketError(SocketErrorCode code) = 0;

    /// The result of a stream's one attempt to connect.
    virtual void OnConnect(bool /*ok*/) {}

    /// Reserved: no transport reconnects.
    virtual void OnReconnect(int /*attempt*/, bool /*ok*/) {}

    /// After a stream was lost: the texts still queued, then those sent in the last 20 seconds.
    virtual void OnUnsent(const std::vector<std::string>& /*texts*/) {}
};

}  // namespace ilumerio
