#pragma once

#include <memory>

#include "service/tunnel/TunnelSession.h"

namespace ilumerio::service {

/// Sends and receives UDP for clients that can only speak TCP. It serves on its own thread for as long as it lives.
/// The frames carry no proof of identity, so what one address can hold is bounded.
class TunnelServer final : private Thread, private TunnelSessionHost {
public:
    // An address may be a whole office behind its NAT. The totals stay within the usual 1024 descriptors.
    static constexpr size_t kMaxConnectionsPerAddress = 64;
    static constexpr size_t kMaxChannelsPerAddress = 128;
    static constexpr size_t kMaxConnections = 256;
    static constexpr size_t kMaxChannels = 512;

    /// Throws `StartError`.
    TunnelServer(AddressPolicy policy, uint16_t port);
    ~TunnelServer() override;

private:
    void Run() override;
    void Accept();

    bool MayOpenChannel(uint32_t client) const override;
    void CloseChannel(uint32_t client, uint16_t channel) override;
    uint64_t LookUp(std::string host) override { return m_Lookups.Ask(std::move(host)); }

    const AddressPolicy m_Policy;
    Poller m_Poller;
    HostLookups m_Lookups{[this] { m_Poller.Wake(); }};
    const TcpListener m_Listener;
    std::vector<std::unique_ptr<TunnelSession>> m_Sessions;
};

}  // namespace ilumerio::service
