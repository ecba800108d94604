#pragma once

#include <optional>
#include <string_view>

#include "network/tcp/ByteQueue.h"
#include "platform/net/Endpoint.h"
#include "xUtil/ByteReader.h"

namespace ilumerio {

enum class TunnelFrameType : uint8_t {
    Data = 1,
    PortRequest = 2,
    RelayPortRequest = 3,
    PortResponse = 4,  ///< Channel 0 is a refusal.
    SetDestinationByName = 5,
    SetDestinationByAddress = 6,
    Close = 7,
};

/// One message on a tunnel connection, in either direction. The type says which fields count; it owns no bytes.
struct TunnelFrame {
    /// The longest datagram that either end puts into the tunnel.
    static constexpr size_t kMaxDatagram = 8092;

    TunnelFrameType type{};
    uint16_t channel = 0;
    ByteView payload;      ///< The datagram, or the destination's host name.
    Endpoint destination;  ///< By name, only its port.

    /// By address where `host` is one, else by name.
    static TunnelFrame SetDestination(uint16_t channel, std::string_view host, uint16_t port);

    Bytes Encode() const;
};

/// Cuts the bytes of one connection into frames, however they were split on the way.
class TunnelFrameReader {
public:
    enum class Sender { Client, Server };

    explicit TunnelFrameReader(Sender sender) : m_Sender(sender) {}

    void Append(ByteView bytes) { m_Input.Append(bytes); }

    /// The next whole frame, valid until the next `Append`.
    std::optional<TunnelFrame> Next();

    /// After a type that the sender may not use, or an impossible length, the stream is out of step for good.
    bool IsBroken() const { return m_Broken; }

private:
    /// False when the frame is malformed.
    bool Read(ByteReader& reader, TunnelFrame& frame) const;

    Sender m_Sender;
    ByteQueue m_Input;
    bool m_Broken = false;
};

}  // namespace ilumerio
