#pragma once

#include <atomic>
#include <functional>

#include "platform/graph/Format.h"
#include "platform/net/Poller.h"
#include "platform/net/UdpSocket.h"
#include "xVideo/rtp/PeerAddressLatch.h"
#include "xVideo/rtp/RtpVideoFrameAssembler.h"
#include "xVideo/rtp/RtpVideoSession.h"
#include "xVideo/rtp/VideoPacketProtection.h"

namespace ilumerio {

inline constexpr uint32_t kNoSsrc = 0xFFFFFFFF;

/// Encoded video between filters. Both ends know its codec and size from their settings.
inline constexpr graph::Format kVideoStreamMediaType{graph::Subtype::Encoded};

/// Socket and latch are borrowed, and are shared by the two directions of a call.
struct RtpTransportSettings {
    const UdpSocket* socket = nullptr;
    Endpoint destination;               ///< Of media, or of a receiver's probes.
    PeerAddressLatch* latch = nullptr;  ///< When present, it decides the destination.
    VideoCodecType codec = VideoCodecType::H263Plus;
    int payloadType = 99;
    uint32_t ssrc = kNoSsrc;  ///< Of what is sent.
    VideoKey key;
    Bytes relayHeader;  ///< Goes in front of what is sent. The relay removes it, so none ever arrives.
    /// Receiving, on its thread: the peer keeps its port open but sends no video, as one without a camera, or one
    /// that hides itself, does. Heard again after video came in between.
    std::function<void()> onSilentPeer;
};

/// One direction of a call's video over UDP, for one thread at a time.
class RtpVideoTransport {
public:
    enum class Role { Sending, Receiving };

    /// Null without a socket, or when the key is of no use.
    static std::unique_ptr<RtpVideoTransport> Open(Role role, const RtpTransportSettings& settings);

    RtpVideoTransport(const RtpTransportSettings& settings, VideoPacketProtection protection);

    /// False when the frame was refused or a packet did not leave. The copies go without relay header.
    bool SendFrame(ByteView frame, std::span<const Endpoint> copies = {});

    /// Sends the probe when it is due, and takes one datagram; when there is none, sleeps in `poller`.
    void ReceiveOnce(const Poller& poller);

    /// What `ReceiveOnce` does with a datagram.
    void OnDatagram(ByteView datagram, Endpoint source);

    /// Call after every datagram, until it gives nothing.
    std::optional<Bytes> GetFrame() { return m_Assembler.GetFrame(); }

    /// Of the last packet accepted, else `kNoSsrc`. Any thread may ask.
    uint32_t PeerSsrc() const { return m_PeerSsrc; }

private:
    Endpoint Destination() const;

    const RtpTransportSettings m_Settings;
    VideoPacketProtection m_Protection;

    RtpVideoSession m_Session;
    RtpPacketList m_Packets;

    RtpVideoFrameAssembler m_Assembler;
    Bytes m_Buffer;
    Clock::time_point m_NextProbe = Clock::now();
    std::optional<uint16_t> m_NextSequence;
    std::atomic<uint32_t> m_PeerSsrc = kNoSsrc;
    bool m_PeerSilent = false;  ///< As last told.
};

}  // namespace ilumerio
