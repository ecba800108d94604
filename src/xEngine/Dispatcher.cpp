#include <algorithm>

#include "xEngine/calls/CallEvents.h"
#include "xEngine/calls/CallRequests.h"
#include "xEngine/xEngine.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

using Type = EngineEventType;

struct EventRoute {
    Type type;
    void (*deliver)(xEngine& engine, const EngineEvent& event);
};

template <typename Event>
void Call(xEngine& engine, void (xEngine::*handler)(const Event&), const EngineEvent& event) {
    (engine.*handler)(dynamic_cast<const Event&>(event));
}

void Call(xEngine& engine, void (xEngine::*handler)(), const EngineEvent&) {
    (engine.*handler)();
}

void Call(xEngine& engine, void (xEngine::*handler)(Type), const EngineEvent& event) {
    (engine.*handler)(event.Type<Type>());
}

/// A handler takes its event, the event's type, or nothing.
template <auto Handler>
void To(xEngine& engine, const EngineEvent& event) {
    Call(engine, Handler, event);
}

}  // namespace

void xEngine::HandleEvent(std::unique_ptr<EngineEvent> event) {
    static constexpr EventRoute kRoutes[] = {
        {Type::SignIn, To<&xEngine::EngineSignIn>},
        {Type::TunnelEstablished, To<&xEngine::OnTunnelEstablished>},
        {Type::TunnelFailed, To<&xEngine::OnTunnelFailed>},
        {Type::TunnelChannel, To<&xEngine::OnTunnelChannel>},
        {Type::TunnelLost, To<&xEngine::OnTunnelLost>},
        {Type::P2PActivity, To<&xEngine::EngineP2PActivity>},
        {Type::Dialout, To<&xEngine::ConfigureDialout>},
        {Type::RefreshPreferences, To<&xEngine::RefreshPreferences>},
        {Type::NetworkCheck, To<&xEngine::EngineNetworkCheck>},
        {Type::SignOut, To<&xEngine::EngineSignout>},
        {Type::SignedOut, To<&xEngine::Terminate>},
        {Type::LoggedOut, To<&xEngine::Terminate>},

        {Type::Watcher, To<&xEngine::HandleWatcher>},
        {Type::BuddyOp, To<&xEngine::EngineBuddyNotice>},
        {Type::Presence, To<&xEngine::EnginePresenceCheck>},
        {Type::SendPresence, To<&xEngine::EngineSendPresence>},
        {Type::OnlineTone, [](xEngine& engine, const EngineEvent&) { engine.PlayNoticeTone("online.mp3"); }},
        {Type::ResetBusy, [](xEngine& engine, const EngineEvent&) { engine.m_Presence.ForgetBusyReferences(); }},

        {Type::IMReceived, To<&xEngine::EngineIMRecvd>},
        {Type::GroupChat, To<&xEngine::SendGroupChatMessage>},
        {Type::ChannelEvent, To<&xEngine::HandleChannelEvent>},
        {Type::Radio, To<&xEngine::EngineRadio>},

        {Type::Session, To<&xEngine::EngineCallArrived>},
        {Type::CallStatus, To<&xEngine::EngineCallStatus>},
        {Type::CallAction, To<&xEngine::EngineCallAction>},
        {Type::CallKeys, To<&xEngine::EngineUpdateCallKeys>},
        {Type::PortAllocation, To<&xEngine::EngineMediaGateway>},
        {Type::AcceptSession, To<&xEngine::OnAcceptRequest>},
        {Type::EndSession, To<&xEngine::EngineEndSession>},
        {Type::PeerLost, To<&xEngine::EnginePeerLost>},
        {Type::Conference, To<&xEngine::EngineConfPartyAction>},
        {Type::BuddyData, To<&xEngine::EngineSyncVideoConference>},
        {Type::PendingRequest, To<&xEngine::EnginePeerKeyData>},
        {Type::VideoRemoved, To<&xEngine::EngineVideoRemoved>},
        {Type::VideoStreamEnded, To<&xEngine::EngineVideoStreamEnded>},
        {Type::ResetMedia, To<&xEngine::EngineResetMedia>},
        {Type::Sweeping, To<&xEngine::EngineSweeping>},
    };

    Log(LogModule::Engine, "xEngine processing message: %d.\n", event->Type());
    const auto* route = std::ranges::find(kRoutes, event->Type<Type>(), &EventRoute::type);
    try {
        if (route != std::end(kRoutes)) route->deliver(*this, *event);
    } catch (const std::exception& error) {
        // Letting it through would end the thread, and the user could not even sign out.
        Log(LogModule::Engine, "xEngine: Message %d failed: %s", event->Type(), error.what());
    }
    Log(LogModule::Engine, "xEngine: Finished Processing message.\n");
}

}  // namespace ilumerio
