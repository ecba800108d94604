#include "xTunnel/TunnelFrame.h"

#include "xUtil/ByteWriter.h"

namespace ilumerio {
namespace {

constexpr size_t kLongestHeader = 9;
constexpr size_t kMaxPayload = 8192;
constexpr size_t kMaxHostName = 255;

bool ReadPayload(ByteReader& reader, size_t limit, TunnelFrame& frame) {
    const size_t size = reader.U16();
    frame.payload = reader.Take(size);
    return size <= limit;
}

}  // namespace

TunnelFrame TunnelFrame::SetDestination(uint16_t channel, std::string_view host, uint16_t port) {
    if (const auto address = ParseIPv4(host); address && *address != kBroadcastAddress)
        return {TunnelFrameType::SetDestinationByAddress, channel, {}, {*address, port}};
    // The host may come from a peer, and must not be able to break the stream.
    return {TunnelFrameType::SetDestinationByName, channel, AsBytes(host.substr(0, kMaxHostName)), {kAnyAddress, port}};
}

Bytes TunnelFrame::Encode() const {
    ByteWriter writer(kLongestHeader + payload.size());
    writer.U8(static_cast<uint8_t>(type));
    switch (type) {
    case TunnelFrameType::PortRequest:
    case TunnelFrameType::RelayPortRequest:
        break;
    case TunnelFrameType::PortResponse:
    case TunnelFrameType::Close:
        writer.U16(channel);
        break;
    case TunnelFrameType::Data:
        writer.U16(channel).U16(static_cast<uint16_t>(payload.size())).Append(payload);
        break;
    case TunnelFrameType::SetDestinationByName:
        writer.U16(channel).U16(destination.port).U16(static_cast<uint16_t>(payload.size())).Append(payload);
        break;
    case TunnelFrameType::SetDestinationByAddress:
        // The one number of the protocol that goes low byte first.
        writer.U16(channel).U16(destination.port).U32Le(destination.address);
        break;
    }
    return writer.Take();
}

std::optional<TunnelFrame> TunnelFrameReader::Next() {
    if (m_Broken || m_Input.Size() == 0) return std::nullopt;
    ByteReader reader(m_Input.View());
    TunnelFrame frame{static_cast<TunnelFrameType>(reader.U8())};
    m_Broken = !Read(reader, frame);
    if (m_Broken || !reader.Ok()) return std::nullopt;
    m_Input.Consume(m_Input.Size() - reader.Remaining());
    return frame;
}

bool TunnelFrameReader::Read(ByteReader& reader, TunnelFrame& frame) const {
    const bool fromClient = m_Sender == Sender::Client;
    switch (frame.type) {
    case TunnelFrameType::PortRequest:
    case TunnelFrameType::RelayPortRequest:
        return fromClient;
    case TunnelFrameType::PortResponse:
        frame.channel = reader.U16();
        return !fromClient;
    case TunnelFrameType::Close:
        frame.channel = reader.U16();
        return true;
    case TunnelFrameType::Data:
        frame.channel = reader.U16();
        return ReadPayload(reader, kMaxPayload, frame);
    case TunnelFrameType::SetDestinationByName:
        frame.channel = reader.U16();
        frame.destination.port = reader.U16();
        return ReadPayload(reader, kMaxHostName, frame) && fromClient;
    case TunnelFrameType::SetDestinationByAddress:
        frame.channel = reader.U16();
        frame.destination.port = reader.U16();
        frame.destination.address = reader.U32Le();
        return fromClient;
    }
    return false;
}

}  // namespace ilumerio
