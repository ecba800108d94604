#pragma once

#include <optional>

#include "xUtil/ByteWriter.h"

namespace ilumerio {

struct RtpHeader {
    static constexpr size_t kSize = 12;
    static constexpr uint8_t kPaddingBit = 0x20;  ///< In the first byte.

    int payloadType = 0;
    bool marker = false;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;

    void Encode(ByteWriter& writer) const;
};

struct RtpPacket {
    RtpHeader header;
    ByteView payload;  ///< A view into the packet, behind any sources and extension, with any padding.
    bool padded = false;

    /// Empty for another version, and for a packet without a payload.
    static std::optional<RtpPacket> Decode(ByteView bytes);

    /// Only for a payload that is in clear.
    ByteView WithoutPadding() const;
};

}  // namespace ilumerio
