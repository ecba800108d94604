/*
 * Describes the machine's network adapters and IPv4 addresses, mostly from `getifaddrs`, which
 * gives an entry for each address and not for each adapter. `ListAdapters` merges the entries by
 * name and ranks the adapters by the default routes in the kernel's table. The other two functions
 * collect plain addresses from the same walk. Addresses are numbers in host byte order, so masks
 * can be applied directly.
 */
#include "platform/net/Adapters.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "platform/net/SocketAddress.h"
#include "platform/system/Files.h"
#include "platform/system/Handle.h"

namespace ilumerio {
namespace {

struct DefaultRoute {
    uint32_t gateway = 0;
    // The maximum stands for no default route and sorts such an adapter last.
    uint64_t metric = std::numeric_limits<uint64_t>::max();
};

/// By the name of the adapter.
std::map<std::string, DefaultRoute> ReadDefaultRoutes() {
    std::map<std::string, DefaultRoute> routes;
    std::ifstream table("/proc/net/route");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string name, unused;
        uint32_t destination = 0, gateway = 0, metric = 0, mask = 0;
        // The three skipped columns are not needed. The heading line does not parse as numbers, so
        // `fields` turns false and it is passed over.
        fields >> name >> std::hex >> destination >> gateway >> unused >> unused >> unused >> std::dec >> metric >>
            std::hex >> mask;
        if (fields && destination == 0 && mask == 0 && metric < routes[name].metric)
            routes[name] = {ntohl(gateway), metric};
    }
    return routes;
}

// An entry can lack an address; it is passed as `AF_UNSPEC`, so visitors must check the family
// before using `ifa_addr`. The entries are freed afterwards, so what is kept must be copied. On
// failure nothing is visited.
template <typename Visit>
void ForEachEntry(Visit visit) {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) return;
    const Handle<ifaddrs, freeifaddrs> entries(first);
    for (const ifaddrs* entry = first; entry; entry = entry->ifa_next)
        visit(*entry, entry->ifa_addr ? entry->ifa_addr->sa_family : AF_UNSPEC);
}

uint32_t AddressOf(const sockaddr* address) {
    return SocketAddress(*address).ToEndpoint().address;
}

// Two digits per byte without separators, so 0x0A gives "0A". The length is capped at what the
// structure can hold.
std::string MacOf(const sockaddr* address) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const auto& link = *reinterpret_cast<const sockaddr_ll*>(address);
    std::string text;
    for (size_t i = 0; i < std::min<size_t>(link.sll_halen, sizeof link.sll_addr); ++i)
        text.append({kDigits[link.sll_addr[i] >> 4], kDigits[link.sll_addr[i] & 0xF]});
    return text;
}

}  // namespace

std::vector<AdapterRecord> ListAdapters() {
    auto routes = ReadDefaultRoutes();
    std::vector<AdapterRecord> adapters;
    ForEachEntry([&](const ifaddrs& entry, int family) {
        if (entry.ifa_flags & IFF_LOOPBACK) return;
        const std::string name = entry.ifa_name;
        auto adapter = std::find_if(adapters.begin(), adapters.end(), [&](auto& known) { return known.name == name; });
        if (adapter == adapters.end()) {
            // The first entry of a name creates the record and later ones add to it. `insert`
            // invalidates iterators, so `adapter` takes its result. Hardware has a "device" entry
            // in sysfs, and an adapter without one counts as virtual.
            adapter = adapters.insert(adapter, {.name = name,
                                                .gateway = routes[name].gateway,
                                                .up = (entry.ifa_flags & IFF_UP) && (entry.ifa_flags & IFF_RUNNING),
                                                .isVirtual = !FileExists("/sys/class/net/" + name + "/device/uevent")});
        }
        if (family == AF_PACKET) adapter->mac = MacOf(entry.ifa_addr);
        // The first unicast address stays; further ones are ignored.
        if (family == AF_INET && adapter->address == 0 && IsUnicast(AddressOf(entry.ifa_addr)))
            adapter->address = AddressOf(entry.ifa_addr);
    });
    std::stable_sort(adapters.begin(), adapters.end(),
                     [&](const auto& a, const auto& b) { return routes[a.name].metric < routes[b.name].metric; });
    return adapters;
}

std::vector<uint32_t> ListBroadcastAddresses() {
    std::vector<uint32_t> addresses;
    ForEachEntry([&](const ifaddrs& entry, int family) {
        if (family != AF_INET || !entry.ifa_netmask) return;
        // Networks of one or two addresses have none.
        if (const uint32_t hostBits = ~AddressOf(entry.ifa_netmask); hostBits > 1)
            addresses.push_back(AddressOf(entry.ifa_addr) | hostBits);
    });
    return addresses;
}

// Unlike `ListAdapters`, this includes loopback and each further address of an adapter.
std::vector<uint32_t> ListLocalAddresses() {
    std::vector<uint32_t> addresses;
    ForEachEntry([&](const ifaddrs& entry, int family) {
        if (family == AF_INET) addresses.push_back(AddressOf(entry.ifa_addr));
    });
    return addresses;
}

}  // namespace ilumerio
