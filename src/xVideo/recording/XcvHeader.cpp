#include "xVideo/recording/XcvHeader.h"

#include "xUtil/ByteReader.h"
#include "xUtil/ByteWriter.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {
namespace {

constexpr uint16_t kFieldBytes = 40;
constexpr uint16_t kVersion = 0x0101;

uint32_t Field(graph::MediaTime time) {
    return static_cast<uint32_t>(std::min<int64_t>(time.count(), UINT32_MAX));
}

}  // namespace

std::optional<XcvHeader> XcvHeader::Decode(ByteView bytes) {
    ByteReader reader(bytes);
    const uint32_t headerSize = reader.U32Le();
    reader.Skip(sizeof kFieldBytes);
    if (bytes.size() < kSize || headerSize != kSize || reader.U16Le() != kVersion) return std::nullopt;

    XcvHeader header;
    header.frames = reader.U32Le();
    header.size = {static_cast<int>(reader.U32Le()), static_cast<int>(reader.U32Le())};
    header.nominalFrameTime = graph::MediaTime(reader.U32Le());
    header.meanFrameTime = graph::MediaTime(reader.U32Le());
    reader.Skip(4);
    header.codec = static_cast<VideoCodecType>(reader.U32Le());
    header.frameBytes = reader.U32Le();
    return header;
}

Bytes XcvHeader::Encode() const {
    ByteWriter writer(kSize);
    writer.U32Le(kSize).U16Le(kFieldBytes).U16Le(kVersion).U32Le(frames).U32Le(size.width).U32Le(size.height);
    writer.U32Le(Field(nominalFrameTime)).U32Le(Field(meanFrameTime)).U32Le(0);
    writer.U32Le(static_cast<uint32_t>(codec)).U32Le(frameBytes);
    return writer.Fill(kSize - kFieldBytes).Take();
}

std::string XcvPartPath(const std::string& base, int part) {
    return base + FormatString("_0%1d.xcv", part);
}

}  // namespace ilumerio
