#pragma once

#include <cstdint>
#include <string>

namespace ilumerio {

/// Hears a `TunnelClient`, under its listener lock: on the tunnel's thread, or on that of whoever closes a channel.
/// A report may call back into the client, but not `Close` or destroy it. A channel's number is its port on the server.
class TunnelListener {
public:
    virtual ~TunnelListener() = default;

    virtual void OnTunnelEstablished() = 0;

    /// It could not be established.
    virtual void OnTunnelFailed() = 0;

    virtual void OnChannelCreated(const std::string& key, bool ok, uint16_t channel) = 0;
    virtual void OnChannelPairCreated(bool ok, const std::string& firstKey, uint16_t firstChannel,
                                      const std::string& secondKey, uint16_t secondChannel) = 0;

    /// `ok` is false when the caller tried to close a channel that is not open.
    virtual void OnChannelClosed(uint16_t channel, bool ok) = 0;

    /// It has broken, for good. The failure of every pending request for a channel follows.
    virtual void OnTunnelError() = 0;
};

}  // namespace ilumerio
