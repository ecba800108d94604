#include "xEngine/components/NetworkAdapter.h"
#include "xEngine/playback/PlayerChannels.h"
#include "xEngine/xEngine.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/Log.h"

namespace ilumerio {

bool xEngine::SignOut() {
    if (const auto monitor = m_Components.networkMonitor.Get()) monitor->Stop();
    StopInternetRadio();
    StopMediaStream(kIptvChannel);
    m_Presence.ForbidBusy();

    const auto stack = m_Components.sipStack.Get();
    if (!stack || !stack->IsRegistered()) return Post(EngineEventType::SignedOut);
    EndSessionsWithContact("");
    return Post(EngineEventType::SignOut);
}

void xEngine::EngineSignout() {
    Log(LogModule::Engine, "Inside xEngine::EngineSignout.");
    const auto stack = m_Components.sipStack.Get();
    for (const Buddy& buddy : m_Buddies.All()) {
        Log(LogModule::Engine, "xEngine::EngineSignout -- sending signedout to %s.", buddy.sipId);
        stack->Options(buddy.sipId, "signedout");
    }
    Log(LogModule::Engine, "xEngine::EngineSignout -- Calling stack close.");
    stack->SignOut();
    Log(LogModule::Engine, "xEngine::EngineSignout -- completed.");
}

namespace {

/// An adapter may be gone for a moment, as when a cable is plugged in again or a wireless network is joined again. The
/// session waits out the monitor's grace, and goes on if the adapter comes back with the address that the session's
/// sockets are bound to.
bool OutlastsCheck(NetworkMonitor& monitor, const std::string& sessionAddress) {
    switch (monitor.CheckNetwork()) {
    case NetworkStatus::Unchanged:
        return true;
    case NetworkStatus::Down:
        Log(LogModule::Engine, "xEngine: the network adapter is down.");
        return true;
    case NetworkStatus::Changed:
        return monitor.Address() == sessionAddress;
    case NetworkStatus::Lost:
        return false;
    }
    return false;
}

}  // namespace

void xEngine::EngineNetworkCheck() {
    if (const auto monitor = m_Components.networkMonitor.Get(); monitor && OutlastsCheck(*monitor, LocalAddress())) {
        monitor->Start(m_NetworkAdapter.get());
        return;
    }
    Terminate(EngineEventType::NetworkCheck);
}

void xEngine::Terminate(EngineEventType reason) {
    constexpr int kCode = 500;
    Log(LogModule::Engine, "xEngine: Terminating for reason %d and code %d.\nEXIT CODE: 0", static_cast<int>(reason),
        kCode);
    ReleaseComponents();
    m_Fifo.SetHandler(nullptr);
    m_Buddies.Clear();

    if (reason == EngineEventType::SignedOut) {
        PostToUi<SignalMessage>(reason);
    } else {
        const SignInResult result = reason == EngineEventType::LoggedOut    ? SignInResult::MultipleLogin
                                    : reason == EngineEventType::TunnelLost ? SignInResult::TunnelFailed
                                                                            : SignInResult::NoNetwork;
        PostToUi<RegisterResponseMessage>(result);
    }
    Log(LogModule::Engine, "EXIT CODE: 10");
}

void xEngine::ReleaseComponents() {
    m_Components.ReleaseTunnelAndAllocator();
    m_Components.ReleasePlayerAndMonitor();
    m_Calls.Clear();
    m_Ports.Clear();
    m_GroupChats.Clear();
    m_Components.ReleaseSignallingAndMedia();
}

}  // namespace ilumerio
