#pragma once

#include "network/nat/RelayHeader.h"
#include "platform/net/Poller.h"
#include "platform/net/UdpSocket.h"
#include "service/AddressPolicy.h"
#include "xUtil/sync/Thread.h"

namespace ilumerio::service {

/// The reflector and the relay. They share one socket, so that relayed datagrams fit the NAT mapping that a client
/// opened by asking for its address. It keeps no state, and serves on its own thread for as long as it lives.
class Relay final : private Thread {
public:
    /// Throws `StartError`.
    Relay(AddressPolicy policy, std::string_view relayKey);
    ~Relay() override;

    /// Answers, forwards or drops one datagram.
    void Handle(ByteView datagram, Endpoint sender) const;

private:
    void Run() override;

    const AddressPolicy m_Policy;
    const Blowfish m_Cipher;
    const UdpSocket m_Socket;
    Poller m_Poller;
};

}  // namespace ilumerio::service
