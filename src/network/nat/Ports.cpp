#include "network/nat/Ports.h"

#include <cerrno>
#include <limits>

#include "xUtil/Log.h"
#include "xUtil/MersenneTwister.h"

namespace ilumerio {
namespace {

constexpr int kCandidates = 100;

UdpSocket BindRandomPort(const std::string& address) {
    const auto first = Endpoint::Parse(address, RandomEvenPort(Ports::kLowest, Ports::kHighest));
    return first ? BindFreePort(*first, 2) : UdpSocket();
}

UdpSocket BindPort(const std::string& address, int port) {
    const auto local = Endpoint::Parse(address, port);
    return local ? UdpSocket::Bind(*local) : UdpSocket();
}

}  // namespace

int RandomEvenPort(int low, int high) {
    const int port = low + static_cast<int>(MersenneTwister().RandomUpTo(static_cast<uint32_t>(high - low)));
    return port + port % 2;
}

UdpSocket BindFreePort(Endpoint first, int step) {
    const int end = std::min(first.port + kCandidates * step, std::numeric_limits<uint16_t>::max() + 1);
    for (int port = first.port; port < end; port += step) {
        UdpSocket socket = UdpSocket::Bind({first.address, static_cast<uint16_t>(port)});
        if (socket || errno != EADDRINUSE) return socket;
    }
    return UdpSocket::Bind({first.address, 0});
}

int Ports::Get(const std::string& localAddress, bool discover) {
    const int port = Bind(localAddress);
    if (port != -1 && discover) Discovered(ReflectorClient(m_Reflector).Query(LatestSocket()));
    return port;
}

int Ports::Bind(const std::string& localAddress) {
    UdpSocket socket = BindRandomPort(localAddress);
    if (!socket) return -1;
    const int port = socket.LocalEndpoint().port;
    Log(LogModule::Udp, "Ports::Get: %p portA: %d, FD.Fd1:%d", this, port, socket.Descriptor());
    m_Pairs.push_back({std::move(socket)});
    m_BoundAddress = localAddress;
    return port;
}

void Ports::Discovered(PublicMapping mapping) {
    m_Mapping = std::move(mapping);
    Log(LogModule::Udp, "Ports: Did Stun to get private addr %s:%d and public %s:%d and NAT type %d.\n", m_BoundAddress,
        LatestSocket().LocalEndpoint().port, m_Mapping.address, m_Mapping.port, m_Mapping.natType);
}

const UdpSocket& Ports::LatestSocket() const {
    static const UdpSocket kNone;
    return m_Pairs.empty() ? kNone : m_Pairs.back().first;
}

bool Ports::Get(const std::string& localAddress, int* portA, int* portB) {
    PortSocketPair pair{BindRandomPort(localAddress), portB ? BindRandomPort(localAddress) : UdpSocket()};
    if (!portA || !pair.first || (portB && !pair.second)) {
        Log(LogModule::Udp, "Ports::Get: %p Double port get failed.", this);
        return false;
    }
    *portA = pair.first.LocalEndpoint().port;
    if (portB) {
        *portB = pair.second.LocalEndpoint().port;
        Log(LogModule::Udp, "Ports::Get: %p portA: %d, portB: %d FD.Fd1: %d FD.Fd2: %d", this, *portA, *portB,
            pair.first.Descriptor(), pair.second.Descriptor());
    } else {
        Log(LogModule::Udp, "Ports::Get: %p portA: %d, FD.Fd1: %d", this, *portA, pair.first.Descriptor());
    }
    m_Pairs.push_back(std::move(pair));
    return true;
}

bool Ports::Rebind(const std::string& localAddress, int portA, int portB) {
    const bool wantsSecond = portB != -1;
    PortSocketPair pair{BindPort(localAddress, portA), wantsSecond ? BindPort(localAddress, portB) : UdpSocket()};
    if (!pair.first) Log(LogModule::Udp, "Ports::Rebind:%p Failed portA: %d, FD.Fd1:%d", this, portA, -1);
    if (!pair.first || (wantsSecond && !pair.second)) return false;
    m_Pairs.push_back(std::move(pair));
    return true;
}

UdpSocket Ports::ReleaseSocket() {
    return m_Pairs.empty() ? UdpSocket() : std::move(m_Pairs.back().first);
}

}  // namespace ilumerio
