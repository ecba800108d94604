/*
 * Lays packets out as datagrams and parses them again. FrameEach writes clear bytes: the prefix,
 * an optional 16-byte RTP header, a 16-byte packet header and the payload, padded to whole cipher
 * blocks. Encipher then covers everything from the packet header on, and Decode reverses both
 * steps on a received datagram, in which it expects no prefix.
 */
#include "network/rudp/RudpPacket.h"

#include "xUtil/ByteReader.h"
#include "xUtil/ByteWriter.h"
#include "xUtil/sync/Waits.h"

namespace ilumerio {
namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kRtpHeaderSize = 16;
constexpr uint8_t kRtpVersion2 = 0x80;

// Milliseconds since the first call in this process, shared by all codecs; the cast wraps after
// about 49.7 days.
uint32_t RtpTimestamp() {
    static const uint64_t epoch = TickCountMicros();
    return static_cast<uint32_t>((TickCountMicros() - epoch) / 1000);
}

}  // namespace

RudpCodec::RudpCodec(const RudpSettings& settings) : m_Settings(settings) {
    if (!settings.key.empty()) m_Cipher.emplace(settings.key);
}

std::vector<Bytes> RudpCodec::FrameEach(std::span<const RudpPacket> packets) {
    std::vector<Bytes> datagrams;
    datagrams.reserve(packets.size());
    for (const RudpPacket& packet : packets) {
        const size_t size = Blowfish::PaddedSize(packet.payload.size());
        const size_t padding = size - packet.payload.size();
        ByteWriter writer(m_Settings.prefix.size() + kRtpHeaderSize + kHeaderSize + size);
        writer.Append(m_Settings.prefix);
        if (m_Settings.rtpHeader) {
            writer.U8(kRtpVersion2)
                .U8(static_cast<uint8_t>(m_Settings.payloadType))
                .U16(m_RtpSequence++)
                .U32(RtpTimestamp());
            writer.U32(m_Settings.localId).U32(m_Settings.localId);
        }
        // The 24 bits are enough for the free space, since a window of 16 MiB holds one byte less.
        writer.U32(packet.position).U32(packet.acknowledgement).U32(m_Settings.localId).U24(packet.freeSpace);
        // With 1397 payload bytes padded to 1400, a Data packet gets the flags 0x30.
        writer.U8(static_cast<uint8_t>(padding << 4 | static_cast<uint8_t>(packet.type)))
            .Append(packet.payload)
            .Fill(padding);
        datagrams.push_back(writer.Take());
    }
    return datagrams;
}

// Changes no member, unlike FrameEach with its sequence number, so SendOutbox can run it without
// the lock.
void RudpCodec::Encipher(std::span<Bytes> datagrams) const {
    if (!m_Cipher) return;
    // The prefix and the RTP header stay in clear.
    const size_t clear = m_Settings.prefix.size() + (m_Settings.rtpHeader ? kRtpHeaderSize : 0);
    std::vector<std::span<uint8_t>> enciphered;
    enciphered.reserve(datagrams.size());
    for (Bytes& datagram : datagrams)
        enciphered.push_back(std::span(datagram).subspan(clear));
    m_Cipher->EncryptEach(enciphered, BlowfishMode::Cbc);
}

std::optional<RudpPacket> RudpCodec::Decode(std::span<uint8_t> datagram) const {
    const size_t clear = m_Settings.rtpHeader ? kRtpHeaderSize : 0;
    // The RTP header is itself two blocks long, so the whole size can be tested with or without
    // it.
    if (datagram.size() < clear + kHeaderSize || datagram.size() % Blowfish::kBlockSize != 0) return std::nullopt;
    datagram = datagram.subspan(clear);
    if (m_Cipher) m_Cipher->Decrypt(datagram, BlowfishMode::Cbc);

    ByteReader reader(datagram);
    // Braced initializers run from left to right, which keeps the two reads in wire order.
    RudpPacket packet{.position = reader.U32(), .acknowledgement = reader.U32()};
    const uint32_t sender = reader.U32();
    packet.freeSpace = reader.U24();
    const uint8_t flags = reader.U8();
    const size_t padding = flags >> 4;
    // The last test keeps the subtraction below from wrapping around.
    if (sender != m_Settings.peerId || padding >= Blowfish::kBlockSize || padding > reader.Remaining())
        return std::nullopt;
    packet.type = static_cast<RudpPacketType>(flags & 0x0F);
    packet.payload = reader.Take(reader.Remaining() - padding);
    return packet;
}

}  // namespace ilumerio
