#pragma once

#include "network/transport/UdpSockTimer.h"
#include "tests/xSip/stack/ReportLines.h"
#include "xSBC/SBC.h"
#include "xSip/stack/SipStack.h"

namespace ilumerio::test {

/// An account with the switches that the engine sets.
inline SipStackConfig Account(const std::string& user, const std::string& localAddress) {
    SipStackConfig config;
    config.domain = "peers.test";
    config.userName = config.callerId = config.credentials.authName = user;
    config.localAddress = localAddress;
    config.keepAliveInterval = 8;
    config.authenticateOn401 = config.keepCallIdOnRetry = config.keepCallIdOnInviteRetry = config.digestUri = true;
    return config;
}

/// A running stack with its socket and SBC, as the engine sets them up, but with no NAT and no relay.
struct StackClient {
    StackClient(const std::string& name, const std::string& address, std::function<void(std::string)> onReport,
                bool p2pMode = true)
        : user(name),
          socket(nullptr, UdpSocket::Bind(Endpoint::From(address, 0))),
          sbc({.own = {address, socket.LocalPort(), address, socket.LocalPort()}, .relayKey = "unused"}, false),
          reports(std::move(onReport)) {
        socket.Start("", 0);
        sbc.SetParams(KeyMaterial(user), user, true);
        SipStackConfig config = Account(user, address);
        config.p2pMode = p2pMode;
        stack.SetVideoFormats({{VideoSize::Cif, 30, "H263-1998"}});
        stack.Start(config, &reports, &socket, &sbc);
    }

    static std::string KeyMaterial(const std::string& user) { return "secret of " + user; }

    /// What the web service would tell us of a buddy.
    void Learn(const std::string& buddy, const PeerNetwork& network) {
        sbc.AddPeer(buddy, KeyMaterial(buddy), network);
    }

    const std::string user;
    UdpSockTimer socket;
    SBC sbc;
    ReportLines reports;
    SipStack stack;
};

}  // namespace ilumerio::test
