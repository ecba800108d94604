#include "xVideo/rtp/RtpVideoFrameAssembler.h"

#include "xVideo/codec/Bitstream.h"
#include "xVideo/rtp/RtpVideoPacketizer.h"

namespace ilumerio {
namespace {

using namespace bitstream;

constexpr size_t kMaxQueuedPackets = 1024;
constexpr size_t kMaxQueuedBytes = 2 * kMaxVideoFrame;

bool IsNewer(uint16_t sequence, uint16_t than) {
    return static_cast<int16_t>(sequence - than) > 0;
}

bool IsFragment(ByteView payload) {
    return payload.size() >= 2 && NalTypeOf(payload[0]) == NalType::FragmentA;
}

void Append(Bytes& frame, ByteView bytes, size_t skip = 0) {
    if (skip < bytes.size()) frame.insert(frame.end(), bytes.begin() + static_cast<ptrdiff_t>(skip), bytes.end());
}

/// RFC 2190. A first byte that is shared with the packet before has come whole with that packet.
size_t H263HeaderSize(uint8_t flags) {
    constexpr uint8_t kLongHeader = 0x80;
    constexpr uint8_t kPbFrames = 0x40;
    constexpr uint8_t kStartBitsMask = 0x38;
    const size_t modeSize = !(flags & kLongHeader) ? 4 : !(flags & kPbFrames) ? 8 : 12;
    return modeSize + (flags & kStartBitsMask ? 1 : 0);
}

void AppendH264(ByteView payload, Bytes& frame) {
    const NalType type = NalTypeOf(payload[0]);
    if (type != NalType::FragmentA) {
        if (type >= NalType::Slice && type <= NalType::LastSingle) Append(frame, kLongStartCode);
        return Append(frame, payload);
    }
    if (IsFragment(payload) && (payload[1] & kFragmentStart)) {
        Append(frame, kLongStartCode);
        frame.push_back((payload[0] & ~kNalTypeMask) | (payload[1] & kNalTypeMask));
    }
    Append(frame, payload, 2);
}

}  // namespace

void RtpVideoFrameAssembler::Insert(RtpVideoPacket packet) {
    if (packet.payload.empty()) return;
    if (m_Queue.size() >= kMaxQueuedPackets || m_QueuedBytes > kMaxQueuedBytes) Clear();

    auto place = m_Queue.end();
    while (place != m_Queue.begin() && IsNewer(std::prev(place)->sequence, packet.sequence))
        --place;
    if (place != m_Queue.begin() && std::prev(place)->sequence == packet.sequence) return;
    m_QueuedBytes += packet.payload.size();
    m_Queue.insert(place, std::move(packet));
}

void RtpVideoFrameAssembler::Clear() {
    m_Queue.clear();
    m_QueuedBytes = 0;
}

std::optional<Bytes> RtpVideoFrameAssembler::GetFrame() {
    // Only these two decoders make good use of a frame that lacks its end.
    const bool takesParts = m_Codec == VideoCodecType::H263Plus || m_Codec == VideoCodecType::H264;

    for (Packets packets; !(packets = TakeOldestFrame()).empty();) {
        const bool hasEnd = packets.back().marker;
        if (m_Codec == VideoCodecType::H264) DropBrokenFragmentRuns(packets);
        if (packets.empty() || !CheckStreamStart(packets.front()) || !(hasEnd || takesParts)) continue;

        Bytes frame;
        for (const RtpVideoPacket& packet : packets)
            AppendPayload(packet.payload, frame);
        if (!frame.empty() && frame.size() <= kMaxVideoFrame) return frame;
    }
    return std::nullopt;
}

RtpVideoFrameAssembler::Packets RtpVideoFrameAssembler::TakeOldestFrame() {
    auto end = std::ranges::find_if(m_Queue, [this](const RtpVideoPacket& packet) {
        return packet.marker || packet.timestamp != m_Queue.front().timestamp;
    });
    if (end == m_Queue.end()) return {};
    if (end->timestamp == m_Queue.front().timestamp) ++end;

    Packets packets(std::make_move_iterator(m_Queue.begin()), std::make_move_iterator(end));
    m_Queue.erase(m_Queue.begin(), end);
    for (const RtpVideoPacket& packet : packets)
        m_QueuedBytes -= packet.payload.size();
    return packets;
}

void RtpVideoFrameAssembler::DropBrokenFragmentRuns(Packets& packets) {
    Packets kept;
    size_t settled = 0;  // What lies beyond, in `kept`, is a run that is still open.
    bool whole = false;
    for (RtpVideoPacket& packet : packets) {
        const bool fragment = IsFragment(packet.payload);
        const bool starts = !fragment || (packet.payload[1] & kFragmentStart);
        const bool ends = !fragment || (packet.payload[1] & kFragmentEnd);
        if (starts) kept.resize(settled);
        whole = starts ||
                (whole && kept.size() > settled && packet.sequence == static_cast<uint16_t>(kept.back().sequence + 1));
        kept.push_back(std::move(packet));
        if (!ends) continue;
        if (!whole) kept.resize(settled);
        settled = kept.size();
    }
    packets = std::move(kept);
}

bool RtpVideoFrameAssembler::CheckStreamStart(const RtpVideoPacket& first) {
    m_Started = m_Started || BeginsStream(m_Codec, first.payload);
    return m_Started;
}

void RtpVideoFrameAssembler::AppendPayload(ByteView payload, Bytes& frame) const {
    switch (m_Codec) {
    case VideoCodecType::H263:
        return Append(frame, payload, H263HeaderSize(payload[0]));
    case VideoCodecType::H263Plus:
        if (payload[0] & kH263PlusPictureBit) frame.insert(frame.end(), {0, 0});
        return Append(frame, payload, 2);
    case VideoCodecType::H264:
        return AppendH264(payload, frame);
    default:
        return Append(frame, payload);
    }
}

}  // namespace ilumerio
