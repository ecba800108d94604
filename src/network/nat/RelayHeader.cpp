#include "network/nat/RelayHeader.h"

#include <limits>

#include "xUtil/ByteReader.h"
#include "xUtil/ByteWriter.h"

namespace ilumerio {
namespace {

constexpr size_t kKeyLength = 16;

/// Ports take 32 bits on the wire.
std::optional<Endpoint> ReadEndpoint(ByteReader& reader) {
    const uint32_t address = reader.U32();
    const uint32_t port = reader.U32();
    if (port > std::numeric_limits<uint16_t>::max()) return std::nullopt;
    return Endpoint{address, static_cast<uint16_t>(port)};
}

RelayHeader::Encoded Deciphered(ByteView bytes, const Blowfish& cipher) {
    RelayHeader::Encoded block;
    std::copy_n(bytes.begin(), block.size(), block.begin());
    SbcDecode(cipher, block);
    return block;
}

}  // namespace

std::string SbcKey(std::string_view key) {
    std::string bytes(key);
    bytes.resize(kKeyLength);
    return bytes;
}

Blowfish SbcCipher(std::string_view key) {
    return Blowfish(SbcKey(key));
}

std::optional<RelayHeader> RelayHeader::Decode(ByteView bytes, const Blowfish& cipher) {
    if (bytes.size() < kSize) return std::nullopt;
    const Encoded block = Deciphered(bytes, cipher);
    ByteReader reader(block);
    const auto relay = ReadEndpoint(reader);
    const auto destination = ReadEndpoint(reader);
    const uint64_t reserved = reader.U64();
    if (!relay || !destination || reserved != 0) return std::nullopt;
    return RelayHeader{*relay, *destination};
}

RelayHeader::Encoded RelayHeader::Encode(const Blowfish& cipher) const {
    ByteWriter writer(kSize);
    writer.U32(relay.address).U32(relay.port).U32(destination.address).U32(destination.port);
    Encoded block = writer.ToArray<kSize>();
    SbcEncode(cipher, block);
    return block;
}

RelayHeader::Encoded BuildRelayHeader(std::string_view relayKey, Endpoint relay, Endpoint destination) {
    return RelayHeader{relay, destination}.Encode(SbcCipher(relayKey));
}

std::optional<Endpoint> ReflectorReply::Decode(ByteView bytes, const Blowfish& cipher) {
    if (bytes.size() != RelayHeader::kSize) return std::nullopt;
    const RelayHeader::Encoded block = Deciphered(bytes, cipher);
    ByteReader reader(block);
    return ReadEndpoint(reader);
}

RelayHeader::Encoded ReflectorReply::Encode(Endpoint source, const Blowfish& cipher) {
    return RelayHeader{source, {}}.Encode(cipher);
}

}  // namespace ilumerio
