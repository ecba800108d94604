/*
 * Carries encoded frames over a UDP socket in one direction. Sending runs from packetizer to
 * session to protection to socket; receiving runs from socket to protection to decoder to
 * assembler, from which GetFrame takes whole frames. The address latch, when there is one, is fed
 * by arriving datagrams and read for each destination, so what is received can redirect what is
 * sent.
 */
#include "xVideo/rtp/RtpVideoTransport.h"

#include "network/nat/RawUdpSender.h"

namespace ilumerio {
namespace {

constexpr std::string_view kProbe = "12345678";
constexpr std::chrono::seconds kProbeInterval{5};
constexpr size_t kMinDatagram = RtpVideoPacket::kHeaderSize + 2;
constexpr size_t kMaxDatagram = 65536;

}  // namespace

std::unique_ptr<RtpVideoTransport> RtpVideoTransport::Open(Role role, const RtpTransportSettings& settings) {
    auto protection = role == Role::Sending ? VideoPacketProtection::ForSending(settings.key, settings.ssrc)
                                            : VideoPacketProtection::ForReceiving(settings.key);
    if (!settings.socket || !protection) return nullptr;
    return std::make_unique<RtpVideoTransport>(settings, std::move(*protection));
}

RtpVideoTransport::RtpVideoTransport(const RtpTransportSettings& settings, VideoPacketProtection protection)
    : m_Settings(settings),
      m_Protection(std::move(protection)),
      m_Session(settings.payloadType, settings.ssrc),
      m_Assembler(settings.codec) {}

Endpoint RtpVideoTransport::Destination() const {
    return m_Settings.latch ? m_Settings.latch->GetAddress() : m_Settings.destination;
}

bool RtpVideoTransport::SendFrame(ByteView frame, std::span<const Endpoint> copies) {
    // The payloads point into the frame, so they are good only during this call, although
    // m_Packets outlives it.
    if (!RtpVideoPacketizer(m_Settings.codec).Packetize(frame, m_Packets)) return false;
    m_Session.BeginFrame();
    const Endpoint destination = Destination();
    for (const RtpVideoPayload& payload : m_Packets) {
        Bytes packet = m_Session.MakePacket(payload, &payload == &m_Packets.back());
        // A failure here or below leaves earlier packets of the frame sent and their sequence
        // numbers used.
        if (!m_Protection.Protect(packet)) return false;
        if (!destination.IsSet() || !m_Settings.socket->SendTo(m_Settings.relayHeader, packet, destination))
            return false;
        for (const Endpoint copy : copies)
            m_Settings.socket->SendTo(packet, copy);
    }
    return true;
}

void RtpVideoTransport::ReceiveOnce(const Poller& poller) {
    const UdpSocket& socket = *m_Settings.socket;
    if (const Clock::time_point now = Clock::now(); now >= m_NextProbe) {
        if (const Endpoint destination = Destination(); destination.IsSet())
            socket.SendTo(AsBytes(kProbe), destination);
        m_NextProbe = now + kProbeInterval;
    }

    m_Buffer.resize(kMaxDatagram);
    if (const ReceivedDatagram datagram = socket.Receive(m_Buffer)) return OnDatagram(datagram.bytes, datagram.sender);
    PollItem item{socket.Descriptor()};
    // Sleeps until a datagram comes, but no longer than to the next probe.
    poller.WaitUntil({&item, 1}, m_NextProbe);
}

void RtpVideoTransport::OnDatagram(ByteView datagram, Endpoint source) {
    PeerAddressLatch* const latch = m_Settings.latch;
    if (datagram.size() == kProbe.size() && latch) latch->OnPacketFrom(source);
    if (AsText(datagram) == RawUdpSender::kPayload && !m_PeerSilent && m_Settings.onSilentPeer) {
        // Set before the callback runs, and cleared only by an accepted packet, so repeated
        // notices are told once.
        m_PeerSilent = true;
        m_Settings.onSilentPeer();
    }
    // An 8-byte probe ends here, being shorter than the 12 header bytes plus 2.
    if (datagram.size() < kMinDatagram) return;

    Bytes bytes = ToBytes(datagram);
    // This must precede decoding, since Blowfish covers the RTP header too.
    if (!m_Protection.Unprotect(bytes)) return;
    std::optional<RtpVideoPacket> packet = RtpVideoPacket::Decode(bytes);
    if (!packet || packet->payloadType != m_Settings.payloadType) return;

    // Only a frame's last packet, directly after the previous accepted one, counts as a full
    // sighting: after 41, that is 42 with the marker.
    if (latch && packet->marker && packet->sequence == m_NextSequence) {
        latch->OnPacketFrom(source);
    } else if (latch) {
        latch->NoteAlive(source);
    }
    m_NextSequence = static_cast<uint16_t>(packet->sequence + 1);
    m_PeerSsrc = packet->ssrc;
    m_PeerSilent = false;
    m_Assembler.Insert(std::move(*packet));
}

}  // namespace ilumerio
