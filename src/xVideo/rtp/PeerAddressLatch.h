#pragma once

#include <mutex>
#include <optional>

#include "platform/net/Endpoint.h"
#include "platform/system/Clock.h"

namespace ilumerio {

/// Where a peer's video should be sent: the address it announced, until its packets show what a NAT made of that.
/// Anyone can send a packet, so another host is followed only while the present one is unheard or has fallen silent.
/// Any thread may call.
class PeerAddressLatch {
public:
    static constexpr std::chrono::seconds kSilence{10};

    void SetDestination(Endpoint destination);
    Endpoint GetAddress() const;

    /// Follows `source` where that is allowed.
    void OnPacketFrom(Endpoint source);

    /// For a packet that is no reason to move, but shows that its sender is alive.
    void NoteAlive(Endpoint source);

private:
    mutable std::mutex m_Mutex;
    Endpoint m_Address;
    std::optional<Clock::time_point> m_LastHeard;
};

}  // namespace ilumerio
