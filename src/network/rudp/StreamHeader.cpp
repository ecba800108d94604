#include "network/rudp/StreamHeader.h"

#include "network/rudp/RudpConnection.h"
#include "xUtil/ByteReader.h"
#include "xUtil/ByteWriter.h"

namespace ilumerio {
namespace {

constexpr uint32_t kReceiverId = 0;
constexpr uint16_t kCompletionType = 1;
constexpr std::chrono::seconds kCompletionPatience{5};

bool IsCompletion(ByteView bytes) {
    ByteReader reader(bytes);
    return reader.U32() == kReceiverId && reader.U16() == kCompletionType;
}

}  // namespace

std::optional<StreamHeader> StreamHeader::Decode(ByteView bytes) {
    ByteReader reader(bytes);
    StreamHeader header{reader.U32(), reader.U32(), reader.U32(), reader.U32()};
    std::ranges::copy(reader.Take(header.media.size()), header.media.begin());
    if (!reader.Ok() || header.tailOffset > header.fileSize) return std::nullopt;
    header.leadSize = std::min(header.leadSize, header.fileSize);
    return header;
}

std::optional<StreamHeader> StreamHeader::Read(RudpConnection& connection) {
    std::array<uint8_t, kSize> bytes;
    return connection.ReadAll(bytes) ? Decode(bytes) : std::nullopt;
}

Bytes StreamHeader::Encode() const {
    return ByteWriter().U32(fileSize).U32(startOffset).U32(tailOffset).U32(leadSize).Append(media).Take();
}

bool CompletionMessage::Send(RudpConnection& connection) {
    return connection.WriteAll(ByteWriter().U32(kReceiverId).U16(kCompletionType).Fill(2).View()) &&
           connection.WaitAllAcked(kCompletionPatience);
}

bool CompletionMessage::Read(RudpConnection& connection) {
    std::array<uint8_t, kSize> bytes;
    return connection.ReadAll(bytes) && IsCompletion(bytes);
}

bool CompletionMessage::Held(const RudpConnection& connection) {
    std::array<uint8_t, kSize> bytes;
    return connection.Peek(bytes) == bytes.size() && IsCompletion(bytes);
}

}  // namespace ilumerio
