#include "xVideo/rtp/PeerAddressLatch.h"

namespace ilumerio {

void PeerAddressLatch::SetDestination(Endpoint destination) {
    const std::lock_guard lock(m_Mutex);
    m_Address = destination;
    m_LastHeard.reset();
}

Endpoint PeerAddressLatch::GetAddress() const {
    const std::lock_guard lock(m_Mutex);
    return m_Address;
}

void PeerAddressLatch::OnPacketFrom(Endpoint source) {
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(m_Mutex);
    if (source.address != m_Address.address && m_LastHeard && now - *m_LastHeard < kSilence) return;
    m_Address = source;
    m_LastHeard = now;
}

void PeerAddressLatch::NoteAlive(Endpoint source) {
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(m_Mutex);
    if (source.address == m_Address.address) m_LastHeard = now;
}

}  // namespace ilumerio
