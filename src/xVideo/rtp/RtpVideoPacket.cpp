#include "xVideo/rtp/RtpVideoPacket.h"

#include "xUtil/ByteReader.h"

namespace ilumerio {

std::optional<RtpVideoPacket> RtpVideoPacket::Decode(ByteView bytes) {
    constexpr uint8_t kVersionMask = 0xC0;
    constexpr uint8_t kExtensionBit = 0x10;
    constexpr uint8_t kSourceCountMask = 0x0F;
    constexpr size_t kWord = 4;

    ByteReader reader(bytes);
    const uint8_t flags = reader.U8();
    const uint8_t type = reader.U8();
    RtpVideoPacket packet{.marker = (type & kMarkerBit) != 0,
                          .payloadType = static_cast<uint8_t>(type & kPayloadTypeMask),
                          .sequence = reader.U16(),
                          .timestamp = reader.U32(),
                          .ssrc = reader.U32()};
    reader.Skip((flags & kSourceCountMask) * kWord);
    if (flags & kExtensionBit) {
        reader.Skip(2);
        reader.Skip(reader.U16() * kWord);
    }
    const ByteView rest = reader.Rest();
    if (rest.empty() || (flags & kVersionMask) != kVersion2) return std::nullopt;

    const size_t padding = flags & kPaddingBit ? rest.back() : 0;
    if (padding >= rest.size()) return std::nullopt;
    packet.payload = ToBytes(rest.first(rest.size() - padding));
    return packet;
}

}  // namespace ilumerio
