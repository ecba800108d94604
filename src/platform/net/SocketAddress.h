#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "platform/net/Endpoint.h"

namespace ilumerio {

/// An `Endpoint` as the system's calls take and give it. For this folder's own use.
class SocketAddress {
public:
    SocketAddress() = default;
    explicit SocketAddress(Endpoint endpoint)
        : m_Address{.sin_family = AF_INET, .sin_port = htons(endpoint.port), .sin_addr = {htonl(endpoint.address)}} {}
    explicit SocketAddress(const sockaddr& address) { std::memcpy(&m_Address, &address, sizeof m_Address); }

    Endpoint ToEndpoint() const { return {ntohl(m_Address.sin_addr.s_addr), ntohs(m_Address.sin_port)}; }

    sockaddr* Get() { return reinterpret_cast<sockaddr*>(&m_Address); }
    socklen_t& Size() { return m_Size; }

private:
    sockaddr_in m_Address{};
    socklen_t m_Size = sizeof m_Address;
};

}  // namespace ilumerio
