#include "service/AddressPolicy.h"

#include <algorithm>

#include "network/nat/RelayHeader.h"
#include "platform/net/Adapters.h"

namespace ilumerio::service {

AddressPolicy::AddressPolicy(uint32_t address, bool thisMachineOnly)
    : m_Address(address),
      m_ThisMachineOnly(thisMachineOnly),
      m_LocalAddresses(ListLocalAddresses()),
      m_BroadcastAddresses(ListBroadcastAddresses()) {}

Endpoint AddressPolicy::RelayEndpoint() const {
    return {m_Address, kRelayPort};
}

bool AddressPolicy::Serves(uint32_t client) const {
    return !m_ThisMachineOnly || std::ranges::count(m_LocalAddresses, client) > 0;
}

bool AddressPolicy::MayForwardTo(Endpoint destination) const {
    return destination.port != 0 && IsUnicast(destination.address) && destination != RelayEndpoint() &&
           std::ranges::count(m_BroadcastAddresses, destination.address) == 0;
}

}  // namespace ilumerio::service
