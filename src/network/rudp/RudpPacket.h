#pragma once

#include <optional>

#include "network/rudp/RudpSettings.h"
#include "xUtil/crypto/Blowfish.h"

namespace ilumerio {

enum class RudpPacketType : uint8_t { Data = 0, Connect = 1, ConnectAck = 2, Close = 3, Probe = 4 };

struct RudpPacket {
    static constexpr size_t kMaxPayload = 1400;

    RudpPacketType type = RudpPacketType::Data;
    uint32_t position = 0;         ///< Of the payload in the sender's stream.
    uint32_t acknowledgement = 0;  ///< The end of what the sender has received without a gap.
    uint32_t freeSpace = 0;        ///< How much more it can take after that.
    ByteView payload;
};

/// Turns one connection's packets into datagrams and back.
class RudpCodec {
public:
    explicit RudpCodec(const RudpSettings& settings);

    /// The datagrams of several packets in their order, in clear: their RTP sequence numbers follow the order of the
    /// calls.
    std::vector<Bytes> FrameEach(std::span<const RudpPacket> packets);
    /// In place, on any thread; datagrams are enciphered faster together than one by one.
    void Encipher(std::span<Bytes> datagrams) const;

    /// Deciphers in place, and the payload points into `datagram`. Empty for a malformed or a stranger's datagram.
    std::optional<RudpPacket> Decode(std::span<uint8_t> datagram) const;

private:
    const RudpSettings m_Settings;
    std::optional<Blowfish> m_Cipher;
    uint16_t m_RtpSequence = 0;
};

}  // namespace ilumerio
