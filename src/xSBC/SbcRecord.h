#pragma once

#include <mutex>

#include "network/nat/RelayHeader.h"
#include "xSBC/SBC.h"

namespace ilumerio {

/// The cipher of one key, made once by the first thread that needs it. Its key schedule costs more than enciphering a
/// message, so it is made without the table lock, and a message planned under the lock is sealed after it even if
/// its peer is removed meanwhile.
class SBC::PeerCipher {
public:
    explicit PeerCipher(std::string key) : m_Key(std::move(key)) {}
    /// Made among others, as `schedules`' key number `index`.
    PeerCipher(std::shared_ptr<Blowfish::Schedules> schedules, size_t index)
        : m_Schedules(std::move(schedules)), m_Index(index) {}

    /// Any thread; the first waits for the schedule, or makes it.
    const Blowfish& Get() {
        std::call_once(m_Made, [this] {
            if (m_Schedules) m_Cipher = m_Schedules->Take(m_Index);
            m_Schedules.reset();
            if (!m_Cipher) m_Cipher = std::make_unique<const Blowfish>(SbcCipher(m_Key));
        });
        return *m_Cipher;
    }

private:
    std::once_flag m_Made;
    std::string m_Key;
    std::shared_ptr<Blowfish::Schedules> m_Schedules;
    size_t m_Index = 0;
    std::unique_ptr<const Blowfish> m_Cipher;
};

/// A peer in the table, with the cipher of its key.
struct SBC::Record : SbcPeer {
    /// An empty key keeps the known one.
    void SetKey(const std::string& newKey) {
        if (newKey.empty() || newKey == key) return;
        key = newKey;
        m_Cipher.reset();
    }

    bool HasCipher() const { return m_Cipher != nullptr; }
    /// The cipher of the key is being made among others, as `schedules`' key number `index`.
    void ExpectCipher(std::shared_ptr<Blowfish::Schedules> schedules, size_t index) {
        m_Cipher = std::make_shared<PeerCipher>(std::move(schedules), index);
    }

    /// Under the table lock; the cipher itself is made when first used.
    std::shared_ptr<PeerCipher> Cipher() {
        if (!m_Cipher) m_Cipher = std::make_shared<PeerCipher>(key);
        return m_Cipher;
    }

private:
    std::shared_ptr<PeerCipher> m_Cipher;
};

}  // namespace ilumerio
