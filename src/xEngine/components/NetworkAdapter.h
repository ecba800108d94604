#pragma once

#include "network/adapters/NetworkMonitor.h"
#include "xEngine/xEngine.h"
#include "xTunnel/TunnelListener.h"

namespace ilumerio {

/// Queues the reports of the network monitor and the tunnel, which come under those components' locks.
class xEngine::NetworkAdapter final : public NetworkChangeListener, public TunnelListener {
public:
    explicit NetworkAdapter(xEngine& engine) : m_Engine(engine) {}

    void OnNetworkChanged() override { m_Engine.Post(EngineEventType::NetworkCheck); }
    void OnTunnelEstablished() override { m_Engine.Post(EngineEventType::TunnelEstablished); }
    void OnTunnelFailed() override { m_Engine.Post(EngineEventType::TunnelFailed); }
    void OnTunnelError() override { m_Engine.Post(EngineEventType::TunnelLost); }
    void OnChannelClosed(uint16_t, bool) override {}

    void OnChannelCreated(const std::string& key, bool ok, uint16_t channel) override {
        m_Engine.Post<TunnelChannelMessage>(key, ok, channel);
    }

    void OnChannelPairCreated(bool ok, const std::string& firstKey, uint16_t firstChannel, const std::string&,
                              uint16_t secondChannel) override {
        m_Engine.Post<TunnelChannelMessage>(firstKey, ok, firstChannel, secondChannel);
    }

private:
    xEngine& m_Engine;
};

}  // namespace ilumerio
