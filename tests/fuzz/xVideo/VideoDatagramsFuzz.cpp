// Datagrams from a peer, through protection and assembler to the decoder; and into a conference's router.
// Input: codec, key type, then datagrams, each behind a 16-bit length whose top bit has it protected properly first.

#include "xUtil/ByteReader.h"
#include "xVideo/codec/VideoCodec.h"
#include "xVideo/conference/XVVideoCommunicatorInternal.h"
#include "xVideo/rtp/RtpVideoTransport.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using enum VideoCodecType;
    constexpr VideoCodecType kCodecs[] = {H263, H263Plus, H264, Mpeg4, H261};
    constexpr uint32_t kSsrc = 1;
    const std::string secret(30, 'k');
    static const UdpSocket socket;
    // Runs once, before a protection or transport is made.
    [[maybe_unused]] static const bool srtpKeptReady = (SrtpGlobalInit(), true);

    ByteReader input({data, size});
    const VideoCodecType codec = kCodecs[input.U8() % std::size(kCodecs)];
    const auto keyType = static_cast<VideoKeyType>(input.U8() % 4);
    // The type Other gets an empty key, the remaining types the same 30 bytes.
    const VideoKey key{keyType == VideoKeyType::Other ? Bytes() : ToBytes(secret), keyType};

    PeerAddressLatch latch;
    // The peer's side shares key and SSRC with the receiving transport, so that what it protects
    // can pass the checks there and reach the assembler and decoder.
    auto peer = VideoPacketProtection::ForSending(key, kSsrc);
    const auto transport = RtpVideoTransport::Open(RtpVideoTransport::Role::Receiving,
                                                   {.socket = &socket, .latch = &latch, .codec = codec, .key = key});
    VideoCodec decoder;
    decoder.Configure({.codec = codec});
    decoder.Open(VideoCodec::Role::Decoder);

    XVVideoCommunicatorInternal router(5, 5);
    router.SetRelayMode();
    if (keyType == VideoKeyType::Blowfish) router.SetHeaderKey(secret);
    // The same SSRC is entered as an external and an internal end point, and the next one as a
    // second external end point with 24 zero bytes.
    router.addExternalEndPoint(kSsrc, {});
    router.addExternalEndPoint(kSsrc + 1, {{}, Bytes(24)});
    router.addInternalEndPoint(kSsrc, {});

    RtpPacketList packets;
    while (input.Remaining() > 0) {
        // The low 15 bits are the length and the top bit the wish for protection: 0x8005 takes
        // five bytes and protects them. A length beyond the input is cut to what remains.
        const uint16_t length = input.U16();
        Bytes datagram = ToBytes(input.Take(std::min<size_t>(length & 0x7FFF, input.Remaining())));
        if (length & 0x8000 && !datagram.empty()) peer->Protect(datagram);
        // The 16-bit value also serves as the sender's address, so datagrams of different lengths
        // come from different senders.
        router.OnPeerDatagram(datagram, {length, 1});
        transport->OnDatagram(datagram, {length, 1});
        // One datagram may complete no frame or several, so all are taken before the next arrives.
        // Each is decoded and also split into packets again, which tries the packetizer on frames
        // that a peer shaped.
        while (const auto frame = transport->GetFrame()) {
            decoder.Decode(*frame);
            RtpVideoPacketizer(codec).Packetize(*frame, packets);
        }
    }
    return 0;
}
