/*
 * Protects and unprotects whole RTP packets in place. Make chooses between SRTP and Blowfish once,
 * from the key, and the two packet methods then follow whichever member is set. With neither set,
 * packets pass unchanged, which is what an empty key that is not of an SRTP type gives.
 */
#include "xVideo/rtp/VideoPacketProtection.h"

#include "xVideo/rtp/RtpVideoPacket.h"

namespace ilumerio {

std::optional<VideoPacketProtection> VideoPacketProtection::ForSending(const VideoKey& key, uint32_t ssrc) {
    return Make(key, ssrc);
}

std::optional<VideoPacketProtection> VideoPacketProtection::ForReceiving(const VideoKey& key) {
    return Make(key, std::nullopt);
}

std::optional<VideoPacketProtection> VideoPacketProtection::Make(const VideoKey& key, std::optional<uint32_t> ownSsrc) {
    VideoPacketProtection protection;
    if (key.IsSrtp()) {
        // An SRTP key without bytes is an error here, and does not fall through to the unprotected
        // case.
        if (key.bytes.empty()) return std::nullopt;
        const auto profile = key.type == VideoKeyType::SrtpSha1Tag32 ? SrtpProfile::Sha1_32 : SrtpProfile::Sha1_80;
        protection.m_Srtp = ownSsrc ? SrtpSession::CreateOutbound(key.bytes, profile, *ownSsrc)
                                    : SrtpSession::CreateInbound(key.bytes, profile);
        if (!protection.m_Srtp) return std::nullopt;
    } else if (!key.bytes.empty()) {
        protection.m_Cipher = std::make_unique<Blowfish>(AsText(key.bytes));
    }
    return protection;
}

bool VideoPacketProtection::Protect(Bytes& packet) {
    if (m_Srtp) return m_Srtp->Protect(packet);
    if (!m_Cipher) return true;
    if (const size_t padding = Blowfish::PaddedSize(packet.size()) - packet.size(); padding > 0) {
        // The flag and the count must be in place before encryption, which covers them. A packet
        // of 20 bytes grows to 24, and its last byte becomes 4, counting itself.
        packet.front() |= RtpVideoPacket::kPaddingBit;
        packet.resize(packet.size() + padding);
        packet.back() = static_cast<uint8_t>(padding);
    }
    m_Cipher->Encrypt(packet, BlowfishMode::Ecb);
    return true;
}

bool VideoPacketProtection::Unprotect(Bytes& packet) {
    if (m_Srtp) return m_Srtp->Unprotect(packet);
    if (!m_Cipher) return true;
    // ECB works on whole blocks, so any other length cannot have come from Protect.
    if (packet.empty() || packet.size() % Blowfish::kBlockSize != 0) return false;
    m_Cipher->Decrypt(packet, BlowfishMode::Ecb);
    return true;
}

}  // namespace ilumerio
