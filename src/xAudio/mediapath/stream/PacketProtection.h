#pragma once

#include "xAudio/mediapath/stream/StreamInfo.h"
#include "xUtil/crypto/Blowfish.h"

namespace ilumerio {

/// The two layers around a stream's packets: SRTP inside, the header cipher outside. A layer that the stream does not
/// have lets packets through. For one thread at a time.
class PacketProtection {
public:
    /// Empty when a layer that `info` asks for cannot be set up: the stream must not go on in clear.
    static std::optional<PacketProtection> Create(const StreamInfo& info);

    bool Protect(Bytes& packet) { return !m_Outbound || m_Outbound->Protect(packet); }
    bool Unprotect(Bytes& packet) { return !m_Inbound || m_Inbound->Unprotect(packet); }

    /// Whether `Unprotect` refuses packets from whoever lacks the key.
    bool AuthenticatesInbound() const { return m_Inbound && m_Inbound->Authenticates(); }

    void EncryptHeader(std::span<uint8_t> packet) const;
    void DecryptHeader(std::span<uint8_t> packet) const;

private:
    std::unique_ptr<SrtpSession> m_Outbound;
    std::unique_ptr<SrtpSession> m_Inbound;
    std::unique_ptr<Blowfish> m_Cipher;
    bool m_ReceivesWhole = false;
};

}  // namespace ilumerio
