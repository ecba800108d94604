#pragma once

#include <vector>

#include "platform/net/Endpoint.h"

namespace ilumerio::service {

/// Whom the service works for, and where it sends on their behalf. It never changes, so threads may share it.
class AddressPolicy {
public:
    /// Reads the machine's addresses.
    AddressPolicy(uint32_t address, bool thisMachineOnly);

    /// The service's own.
    uint32_t Address() const { return m_Address; }
    Endpoint RelayEndpoint() const;

    bool Serves(uint32_t client) const;

    /// Never a loopback, multicast or broadcast address, nor the relay, which a datagram could circle through.
    bool MayForwardTo(Endpoint destination) const;

private:
    uint32_t m_Address;
    bool m_ThisMachineOnly;
    std::vector<uint32_t> m_LocalAddresses;
    std::vector<uint32_t> m_BroadcastAddresses;
};

}  // namespace ilumerio::service
