/*
 * Moves running calls between clients. StateInfo writes the calls that can move as text and adds
 * the stack's state for the same ids, and EngineSweeping sends this to the user's own SIP id. On
 * the receiving side HandoffState reads one call back, enters it into the call set and starts the
 * handoff with the peer.
 */
#include "xEngine/calls/HandoffText.h"
#include "xEngine/calls/steps/MediaChanges.h"
#include "xEngine/xEngine.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

/// Calls with a buddy and the viewing side of a share can move; what is tied to this machine cannot.
bool CanMove(const CallContext& context, CallSet& calls, const CallRecord& call) {
    if (call.State != CallState::Connected && call.State != CallState::Held) return false;
    if (call.Collab.IsCollab) {
        // What counts as viewing depends on the direction: AppShare for an incoming session,
        // DesktopShare for an outgoing one. A session that is a conference leg stays here.
        const CollabType viewing = call.Incoming ? CollabType::AppShare : CollabType::DesktopShare;
        return call.Collab.Type == viewing && !calls.FindConferenceOfCall(call.CallId);
    }
    // An outgoing call with SDP attributes is taken for a leg of a conference hosted here, which
    // cannot move without its host.
    const bool hostedLeg = !call.Incoming && !call.SdpAttributes.empty();
    return !hostedLeg && !call.Collab.VideoConference && context.IsBuddy(call.RemoteSipId);
}

}  // namespace

std::string xEngine::StateInfo() {
    const auto calls = m_Calls.Lock();
    if (calls->Records.empty()) return {};

    std::vector<CallRecord> moving;
    std::set<std::string> callIds;
    for (const auto& [callId, call] : calls->Records) {
        if (!CanMove(m_CallContext, *calls, call)) continue;
        Log(LogModule::Engine, "xEngine::StateInfo        Processing call ID: %s. Collab mode: %d", callId,
            call.Collab.Mode);
        moving.push_back(call);
        callIds.insert(callId);
    }

    std::string text = WriteHandoffText(moving);
    Log(LogModule::Engine, "xEngine::StateInfo        Generated XML: %s.", MaskMediaKeys(text));
    // Only the ids collected above go to the stack, so both parts of the text describe the same
    // calls.
    if (const auto stack = m_Components.sipStack.Get()) text += stack->StateInfo(callIds);
    return text;
}

void xEngine::HandoffState(const std::string& enginePart, const std::string& stackPart) {
    Log(LogModule::Engine, "xEngine::HandoffState        Processing XML: %s.", MaskMediaKeys(enginePart));
    // Any content in the Parking element means that no call is restored from this text.
    const bool parked = !TextBetween(enginePart, "<Parking>", "</Parking>").empty();
    std::optional<CallRecord> call = parked ? std::nullopt : ReadHandoffText(enginePart);
    if (!call) return;

    const auto calls = m_Calls.Lock();
    Log(LogModule::Engine, "xEngine::HandoffState        Got a call with ID: %s. Collab mode: %d", call->CallId,
        call->Collab.Mode);
    // A handoff that arrives twice must not replace a call that is already in the set.
    if (calls->Find(call->CallId)) return;
    // The record is moved into the set here; from now on only the returned reference may be used.
    CallRecord& restored = m_CallContext.Enter(*calls, std::move(*call));
    if (const auto stack = m_Components.sipStack.Get()) {
        // The stack takes over its part first, since BeginHandoff then deals with the peer on this
        // call.
        stack->HandoffState(stackPart);
        // The peer still talks to the client that handed the call over.
        BeginHandoff(m_CallContext, *calls, restored);
    }
    UpdateAllowFeature();
}

void xEngine::EngineSweeping() {
    const auto stack = m_Components.sipStack.Get();
    if (!stack) return;
    stack->SendIM(GetOwnSipId(), StateInfo(), false, "application/sweeping+xml");
    stack->ScheduleAlternateLogin();
}

}  // namespace ilumerio
