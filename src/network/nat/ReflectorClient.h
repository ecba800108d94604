#pragma once

#include <string>

#include "network/nat/RelayHeader.h"
#include "platform/net/UdpSocket.h"
#include "platform/system/Clock.h"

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
    friend class ReflectorQuery;

    Endpoint m_Server;
    Blowfish m_Cipher;
};

/// One socket's exchange with the reflector, for a thread that waits on many sockets at once: the requests and the
/// patience of `ReflectorClient::Query`, without blocking. The client and the socket must outlive it, and nobody else
/// may read the socket meanwhile.
class ReflectorQuery {
public:
    /// Sends the first request, unless there is nobody to ask.
    ReflectorQuery(const ReflectorClient& client, const UdpSocket& socket);

    /// For when the socket was found readable, or `Deadline` has come: reads what came and, when that was no answer,
    /// asks again. True once the answer is in or the attempts are spent.
    bool Step(bool readable);

    bool Done() const { return m_Done; }
    int Descriptor() const { return m_Socket.Descriptor(); }
    /// Of the attempt under way.
    Clock::time_point Deadline() const { return m_Deadline; }
    /// The defaults until the answer is in.
    const PublicMapping& Mapping() const { return m_Mapping; }

private:
    /// The next attempt, or done when none is left.
    bool Ask();

    const ReflectorClient& m_Client;
    const UdpSocket& m_Socket;
    const Bytes m_Request;
    int m_Attempts = 0;
    Clock::time_point m_Deadline;
    PublicMapping m_Mapping;
    bool m_Done = false;
};

}  // namespace ilumerio
