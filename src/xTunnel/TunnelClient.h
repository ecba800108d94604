#pragma once

#include <string>

#include "platform/net/Poller.h"
#include "xSSL/TlsOptions.h"
#include "xTunnel/TunnelListener.h"
#include "xTunnel/TunnelTable.h"
#include "xUtil/sync/CriticalSection.h"
#include "xUtil/sync/Thread.h"

namespace ilumerio {

struct TunnelLink;

struct TunnelParams {
    std::string serverHost;
    int serverPort = 0;
    std::string localAddress;  ///< Empty means any.
    int localUdpPort = 0;      ///< When it is 0 or taken the system chooses: ask `GetLocalUdpPort`.
    TlsOptions tls;
};

/// Carries the datagrams of local sockets over TCP where the network lets no UDP out. A socket that has a channel
/// sends to the tunnel's UDP port, and gets the channel's datagrams from there. Any thread may call.
/// Lock order: the listener lock, then the table's.
class TunnelClient final : private Thread {
public:
    TunnelClient(TunnelParams params, TunnelListener* listener);
    ~TunnelClient() override;

    /// Waits for a report in progress on another thread.
    void SetListener(TunnelListener* listener);

    /// Once. Connects on the tunnel's own thread.
    void Start();

    /// Ends the tunnel and waits for its thread. Nothing is reported.
    void Close();

    // Requests leave in the order of these calls, and one for a channel holds back the rest until it is answered.
    // The first channel granted is the SIP channel, which has a connection to itself.

    void CreateVirtualConnection(const std::string& appAddress, int appPort, const std::string& key);
    void CreateVirtualConnectionPair(const std::string& appAddress, int firstPort, const std::string& firstKey,
                                     int secondPort, const std::string& secondKey);

    /// A channel whose datagrams begin with a relay header.
    void CreateRelayConnection(const std::string& appAddress, int appPort, const std::string& key);

    /// Channel 0 means the one that the request just before this one asks for.
    void SetDestination(uint16_t channel, const std::string& host, int port);

    bool CloseChannel(uint16_t channel, bool sendClose);
    bool CloseChannel(const std::string& key);

    /// Closes every channel whose key contains `text`.
    void CloseChannelsMatching(const std::string& text);

    /// -1 unless the tunnel is established.
    int GetLocalUdpPort() const { return m_LocalUdpPort; }

private:
    void Queue(TunnelTable::Request request);
    bool CloseFirst(const TunnelTable::Test& test, bool sendClose);

    // The tunnel's thread. False means that the tunnel has broken.
    void Run() override;
    void Serve(TunnelLink& link);
    void SendRequests(TunnelLink& link);
    bool ForwardDatagrams(TunnelLink& link);
    bool ReadFrames(TunnelLink& link, bool forSip);
    void HandleTunnelData(const TunnelLink& link, const TunnelFrame& frame) const;
    bool HandlePortResponse(uint16_t channel);
    void NotifyFailure();

    /// Unless the client is being closed, or has no listener.
    void Report(const std::function<void(TunnelListener&)>& report);
    void ReportOutcome(const TunnelTable::CreateRequest& request);

    const TunnelParams m_Params;
    TunnelTable m_Table;
    Poller m_Poller;
    std::atomic<int> m_LocalUdpPort = -1;
    CriticalSection m_ListenerLock;
    TunnelListener* m_Listener;
};

}  // namespace ilumerio
