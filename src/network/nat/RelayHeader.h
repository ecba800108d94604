#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/net/Endpoint.h"
#include "xUtil/Bytes.h"
#include "xUtil/crypto/Blowfish.h"

namespace ilumerio {

/// The one UDP port of the service's reflector and relay.
inline constexpr uint16_t kRelayPort = 4000;

/// The cipher of a relay key or a peer's key: its first 16 characters, filled with zero bytes. Keep it for reuse.
Blowfish SbcCipher(std::string_view key);
/// The key bytes of `SbcCipher`.
std::string SbcKey(std::string_view key);

// In place, from a zero chain. These throw `std::invalid_argument` unless the size is a positive multiple of 8.
inline void SbcEncode(const Blowfish& cipher, std::span<uint8_t> data) {
    cipher.Encrypt(data, BlowfishMode::Cbc);
}
inline void SbcDecode(const Blowfish& cipher, std::span<uint8_t> data) {
    cipher.Decrypt(data, BlowfishMode::Cbc);
}

/// The 24 bytes in front of a relayed datagram, which tell the relay where to send the rest.
struct RelayHeader {
    static constexpr size_t kSize = 24;
    using Encoded = std::array<uint8_t, kSize>;

    /// As the destination, this asks for the sender's public address instead.
    static constexpr Endpoint kReflect{kBroadcastAddress, 1};

    Endpoint relay;
    Endpoint destination;

    /// Reads the front of `bytes`. Empty when they are too few, or were not enciphered under this key.
    static std::optional<RelayHeader> Decode(ByteView bytes, const Blowfish& cipher);
    Encoded Encode(const Blowfish& cipher) const;

    bool operator==(const RelayHeader&) const = default;
};

/// The reflector's answer: the source of the request, in the place of a header's `relay`.
struct ReflectorReply {
    /// Empty unless `bytes` has the size of one and holds a port.
    static std::optional<Endpoint> Decode(ByteView bytes, const Blowfish& cipher);
    static RelayHeader::Encoded Encode(Endpoint source, const Blowfish& cipher);
};

/// For a header that is made once and kept.
RelayHeader::Encoded BuildRelayHeader(std::string_view relayKey, Endpoint relay, Endpoint destination);

}  // namespace ilumerio
