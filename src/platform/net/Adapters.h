#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ilumerio {

/// A network interface other than loopback.
struct AdapterRecord {
    std::string name;
    uint32_t address = 0;    ///< Its first IPv4 address; 0 without one.
    std::string mac;         ///< Two upper-case hex digits for each byte.
    uint32_t gateway = 0;    ///< Of its default route; 0 without one.
    bool up = false;         ///< Switched on, with its link connected.
    bool isVirtual = false;  ///< No device stands behind it: a bridge, a VPN, a container's link.

    bool IsUsable() const { return up && address != 0; }
};

/// Those with a default route come first, the cheapest route foremost; the others follow in the system's order.
std::vector<AdapterRecord> ListAdapters();

/// The broadcast address of every network that this machine is on.
std::vector<uint32_t> ListBroadcastAddresses();

/// Every IPv4 address of this machine.
std::vector<uint32_t> ListLocalAddresses();

}  // namespace ilumerio
