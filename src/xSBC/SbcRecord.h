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
        m_Scheduled = {};
    }

    bool HasCipher() const { return m_Cipher || m_Scheduled.schedules; }
    /// The cipher of the key is being made among others, as `schedules`' key number `index`.
    void ExpectCipher(std::shared_ptr<Blowfish::Schedules> schedules, size_t index) {
        m_Scheduled = {std::move(schedules), index};
    }

    const Blowfish& Cipher() {
        if (!m_Cipher && m_Scheduled.schedules) m_Cipher = m_Scheduled.schedules->Take(m_Scheduled.index);
        m_Scheduled = {};
        if (!m_Cipher) m_Cipher = std::make_unique<Blowfish>(SbcCipher(key));
        return *m_Cipher;
    }

private:
    struct Scheduled {
        std::shared_ptr<Blowfish::Schedules> schedules;
        size_t index = 0;
    };

    std::unique_ptr<Blowfish> m_Cipher;
    Scheduled m_Scheduled;
};

}  // namespace ilumerio
