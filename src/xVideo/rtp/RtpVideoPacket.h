#pragma once

#include <optional>

#include "xUtil/Bytes.h"

namespace ilumerio {

/// A received packet, free of protection and padding.
struct RtpVideoPacket {
    static constexpr size_t kHeaderSize = 12;
    static constexpr size_t kSsrcOffset = 8;
    static constexpr uint8_t kVersion2 = 0x80;
    static constexpr uint8_t kPaddingBit = 0x20;
    static constexpr uint8_t kMarkerBit = 0x80;
    static constexpr uint8_t kPayloadTypeMask = 0x7F;

    bool marker = false;
    uint8_t payloadType = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    Bytes payload;

    /// Empty unless it is RTP version 2 with a payload of at least one byte.
    static std::optional<RtpVideoPacket> Decode(ByteView bytes);
};

}  // namespace ilumerio
