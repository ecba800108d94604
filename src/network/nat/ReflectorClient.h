#pragma once

#include <string>

#include "network/nat/RelayHeader.h"
#include "platform/net/UdpSocket.h"

namespace ilumerio {

/// Whom to ask for a socket's public address. With an empty host nobody is asked.
struct Reflector {
    std::string host;  ///< A dotted address.
    int port = kRelayPort;
    std::string relayKey;
};

/// How the world sees a socket. The defaults stand for "no answer".
struct PublicMapping {
    std::string address = "0.0.0.0";
    uint16_t port = 65535;
    int natType = 0;  ///< The reflector cannot tell, so it stays 0.

    bool IsKnown() const { return address != "0.0.0.0"; }
};

class ReflectorClient {
public:
    static constexpr int kAttempts = 20;
    static constexpr std::chrono::milliseconds kAttemptTime{200};

    explicit ReflectorClient(const Reflector& reflector);

    /// Blocks until the answer comes or the attempts are spent. Nobody else may read the socket meanwhile.
    PublicMapping Query(const UdpSocket& socket) const;

    Bytes BuildRequest() const;

private:
    Endpoint m_Server;
    Blowfish m_Cipher;
};

}  // namespace ilumerio
