/*
 * Builds the layers that a stream's settings ask for, and applies the header cipher. Create leaves
 * an unwanted layer null and returns nothing when a wanted one fails, so a null layer later means
 * that packets pass through.
 */
#include "xAudio/mediapath/stream/PacketProtection.h"

#include "xAudio/mediapath/stream/HeaderCipher.h"

namespace ilumerio {

std::optional<PacketProtection> PacketProtection::Create(const StreamInfo& info) {
    const StreamProtection& wanted = info.protection;
    PacketProtection layers;
    layers.m_ReceivesWhole = wanted.usePerCallHeaderKey;
    if (wanted.usePerCallHeaderKey || wanted.headerEncrypt) {
        const std::string_view key = wanted.usePerCallHeaderKey ? AsText(wanted.rxKey) : info.defaultMediaKey;
        if (key.empty()) return std::nullopt;
        layers.m_Cipher = std::make_unique<Blowfish>(key);
    }
    if (!wanted.txKey.empty()) {
        layers.m_Outbound = SrtpSession::CreateOutbound(wanted.txKey, wanted.profile, info.ssrc);
        if (!layers.m_Outbound) return std::nullopt;
    }
    // With a per-call header key, rxKey has already gone to Blowfish, so no inbound SRTP session
    // is made from it.
    if (!wanted.rxKey.empty() && !wanted.usePerCallHeaderKey) {
        layers.m_Inbound = SrtpSession::CreateInbound(wanted.rxKey, wanted.profile);
        if (!layers.m_Inbound) return std::nullopt;
    }
    return layers;
}

void PacketProtection::EncryptHeader(std::span<uint8_t> packet) const {
    if (m_Cipher) HeaderCipher::Encrypt(*m_Cipher, packet);
}

void PacketProtection::DecryptHeader(std::span<uint8_t> packet) const {
    // The cipher exists whenever this flag is set, since Create fails on an empty key.
    if (m_ReceivesWhole) {
        HeaderCipher::DecryptWhole(*m_Cipher, packet);
    } else if (m_Cipher) {
        HeaderCipher::Decrypt(*m_Cipher, packet);
    }
}

}  // namespace ilumerio
