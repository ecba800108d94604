#include "xAudio/mediapath/rtp/RtpPacket.h"

#include "xUtil/ByteReader.h"

namespace ilumerio {
namespace {

constexpr uint8_t kVersionMask = 0xC0;
constexpr uint8_t kVersion2 = 0x80;
constexpr uint8_t kExtensionBit = 0x10;
constexpr uint8_t kSourceCountMask = 0x0F;
constexpr uint8_t kMarkerBit = 0x80;
constexpr uint8_t kPayloadTypeMask = 0x7F;
constexpr size_t kWord = 4;

}  // namespace

void RtpHeader::Encode(ByteWriter& writer) const {
    const auto second = static_cast<uint8_t>((payloadType & kPayloadTypeMask) | (marker ? kMarkerBit : 0));
    writer.U8(kVersion2).U8(second).U16(sequence).U32(timestamp).U32(ssrc);
}

std::optional<RtpPacket> RtpPacket::Decode(ByteView bytes) {
    ByteReader reader(bytes);
    const uint8_t first = reader.U8();
    const uint8_t second = reader.U8();
    const RtpHeader header{second & kPayloadTypeMask, (second & kMarkerBit) != 0, reader.U16(), reader.U32(),
                           reader.U32()};
    reader.Skip(kWord * (first & kSourceCountMask));
    if (first & kExtensionBit) {
        reader.Skip(2);
        reader.Skip(kWord * reader.U16());
    }
    if ((first & kVersionMask) != kVersion2 || reader.Remaining() == 0) return std::nullopt;
    return RtpPacket{header, reader.Rest(), (first & RtpHeader::kPaddingBit) != 0};
}

ByteView RtpPacket::WithoutPadding() const {
    return padded && payload.back() < payload.size() ? payload.first(payload.size() - payload.back()) : payload;
}

}  // namespace ilumerio
