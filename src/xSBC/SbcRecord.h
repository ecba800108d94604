#pragma once

#include "network/nat/RelayHeader.h"
#include "xSBC/SBC.h"

namespace ilumerio {

/// A peer in the table, with the cipher of its key, whose set-up costs more than enciphering a message.
struct SBC::Record : SbcPeer {
    /// An empty key keeps the known one.
    void SetKey(const std::string& newKey) {
        if (newKey.empty() || newKey == key) return;
        key = newKey;
        m_Cipher.reset();
    }

    bool HasCipher() const { return m_Cipher != nullptr; }
    void SetCipher(std::unique_ptr<Blowfish> cipher) { m_Cipher = std::move(cipher); }

    const Blowfish& Cipher() {
        if (!m_Cipher) m_Cipher = std::make_unique<Blowfish>(SbcCipher(key));
        return *m_Cipher;
    }

private:
    std::unique_ptr<Blowfish> m_Cipher;
};

}  // namespace ilumerio
