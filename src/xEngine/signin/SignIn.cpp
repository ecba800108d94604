// The first stage of signing in: the account, the adapter and the addresses under which peers reach us.

#include "devices/ConfiguredDevices.h"
#include "network/transport/UdpSockTimer.h"
#include "platform/system/Files.h"
#include "xEngine/components/NetworkAdapter.h"
#include "xEngine/xEngine.h"
#include "xTunnel/TunnelClient.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

constexpr int kPreferredTunnelPort = 10000;
constexpr int kTunnelledNatType = 2;
constexpr char kSignallingChannel[] = "P2P.TUNNEL";
constexpr std::string_view kMediaChannelPrefix = "P2PMEDIATUNNEL";

void LogAddresses(const MasterConfigP2pSettings& p2p) {
    Log(LogModule::Engine, "NAT INFO: NAT[%s:%d] LOCAL[%s:%d] NAT=%d", p2p.PublicIp, p2p.PublicPort, p2p.LocalIp,
        p2p.LocalPort, p2p.Nat);
}

}  // namespace

bool xEngine::SignIn(const std::string& login, const std::string& password, bool autoLogin) {
    const std::string user = ToLower(login);
    m_Config.SetAutoLogin(autoLogin);
    m_Config.SetSipCredentials(user, password);
    const bool saved = m_UserData.SetUser(user);
    Post(EngineEventType::SignIn);
    return saved;
}

void xEngine::EngineSignIn() {
    const MasterConfigSipSettings sip = m_Config.GetSip();
    m_Config.SetSysCredentials(sip.UserName, sip.Password);
    m_Config.SetSipCredentials(SipIdOfLogin(sip.UserName), sip.Password);
    if (auto av = m_Config.GetAV(); CheckConfiguredDevices(av.Mic, av.Speaker, av.VideoCamera)) m_Config.SetDevices(av);
    if (!m_Config.Save()) PostToUi<SettingsNotSavedMessage>(LastFailedWriteFoundNoRoom());

    // A running stack uses the socket and the tunnel that a new attempt would replace.
    if (m_Components.sipStack.Get()) return;
    m_Components.ReleaseTunnelAndAllocator();
    m_TunnelMode = m_AwaitingTunnel = false;

    auto monitor = std::make_shared<NetworkMonitor>();
    LocalAdapter adapter;
    if (!monitor->SelectAdapter(adapter.address, adapter.macAddress)) {
        PostToUi<RegisterResponseMessage>(SignInResult::NoNetwork);
        return;
    }
    m_Adapter.Set(adapter);
    m_Components.networkMonitor.Set(std::move(monitor));
    DiscoverPublicAddress();
}

void xEngine::DiscoverPublicAddress() {
    MasterConfigP2pSettings p2p = m_Config.GetP2P();
    p2p.LocalIp = LocalAddress();
    auto socket = std::make_shared<UdpSockTimer>();
    socket->Open("", 0, p2p.LocalIp, {.host = p2p.Stun, .relayKey = m_Service.relayKey});
    p2p.LocalPort = socket->LocalPort();
    p2p.PublicIp = socket->PublicAddress();
    p2p.PublicPort = socket->PublicPort();
    p2p.Nat = socket->NatType();
    m_Components.natSocket.Set(std::move(socket));

    if (p2p.PublicIp == PublicMapping{}.address) {
        LogAddresses(p2p);
        StartTunnel(p2p);
    } else {
        ReportAddresses(p2p);
    }
}

void xEngine::ReportAddresses(const MasterConfigP2pSettings& p2p) {
    m_AwaitingTunnel = false;
    LogAddresses(p2p);
    m_Config.SetP2PParams(p2p);

    XmlWriter addresses;
    addresses.Element("ip", p2p.LocalIp).Element("port", p2p.LocalPort);
    addresses.Element("natip", p2p.PublicIp).Element("natport", p2p.PublicPort).Element("nattype", p2p.Nat);
    addresses.Element("macaddress", m_Adapter.Get().macAddress);
    PostToUi<PreloginResponseMessage>(PreloginCommand::NatInformation, addresses.Xml());
}

void xEngine::StartTunnel(MasterConfigP2pSettings p2p) {
    p2p.Nat = kTunnelledNatType;
    m_Config.SetP2PParams(p2p);
    m_TunnelMode = m_AwaitingTunnel = true;

    const TunnelParams params{
        .serverHost = p2p.TunnelIp, .serverPort = p2p.TunnelPort, .localUdpPort = kPreferredTunnelPort};
    const auto tunnel = std::make_shared<TunnelClient>(params, m_NetworkAdapter.get());
    m_Components.tunnel.Set(tunnel);
    tunnel->Start();
}

void xEngine::OnTunnelEstablished() {
    Log(LogModule::Engine, "Tunnel has been established. Creating channel.");
    const auto tunnel = m_Components.tunnel.Get();
    if (!tunnel || !m_AwaitingTunnel) return;
    m_TunnelMediaPort = static_cast<uint16_t>(tunnel->GetLocalUdpPort());
    const MasterConfigP2pSettings p2p = m_Config.GetP2P();
    tunnel->CreateRelayConnection(p2p.LocalIp, p2p.LocalPort, kSignallingChannel);
}

void xEngine::OnTunnelFailed() {
    if (!m_AwaitingTunnel) return;
    Log(LogModule::Engine, "Tunnel Connection failed.");
    m_TunnelMode = false;
    m_TunnelMediaPort = 0;
    m_Components.ReleaseTunnelAndAllocator();

    // Peers on the same network can still be reached.
    MasterConfigP2pSettings p2p = m_Config.GetP2P();
    p2p.PublicIp = p2p.LocalIp;
    p2p.PublicPort = p2p.LocalPort;
    ReportAddresses(p2p);
}

void xEngine::OnTunnelLost() {
    if (m_AwaitingTunnel) return OnTunnelFailed();
    if (!m_TunnelMode) return m_Components.ReleaseTunnelAndAllocator();
    // Peers outside this network reached us only through the tunnel, so the user would look signed in to contacts
    // that cannot reach them. Another sign-in finds a way out again.
    Log(LogModule::Engine, "The tunnel broke after sign-in.");
    Terminate(EngineEventType::TunnelLost);
}

void xEngine::OnTunnelChannel(const TunnelChannelMessage& message) {
    Log(LogModule::Engine, "Tunnel channel created (%s) -- %s -- %d.\n", message.Key,
        message.Created ? "success" : "failed", message.Channel);

    if (message.Key == kSignallingChannel && m_AwaitingTunnel) {
        if (!message.Created) return OnTunnelFailed();
        MasterConfigP2pSettings p2p = m_Config.GetP2P();
        p2p.PublicIp = p2p.TunnelIp;
        p2p.PublicPort = message.Channel;
        ReportAddresses(p2p);
    } else if (StartsWith(message.Key, kMediaChannelPrefix)) {
        OnMediaTunnelChannel(message);
    }
}

}  // namespace ilumerio
