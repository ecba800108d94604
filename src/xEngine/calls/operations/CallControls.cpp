#include "xEngine/calls/CallRecords.h"
#include "xEngine/calls/media/CallTones.h"
#include "xEngine/calls/media/MediaPaths.h"
#include "xEngine/calls/steps/Ending.h"
#include "xEngine/calls/steps/MediaChanges.h"
#include "xEngine/xEngine.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

bool Mute(const CallContext& context, const std::string& callId, bool muted) {
    const auto calls = context.table.Lock();
    CallRecord* call = calls->Find(callId);
    return call && SetMuted(context, *call, muted);
}

void SetVolume(const CallContext& context, CallActionCode which, int percent) {
    CallActionEvent action(which);
    action.Volume = percent;
    context.Post(std::move(action));
}

}  // namespace

void xEngine::EngineCallAction(const CallActionEvent& event) {
    Log(LogModule::Engine, "xEngine::EngineCallAction -- with action %d.", event.Action);
    if (PerformCallAction(m_CallContext, event)) UpdateAllowFeature();
}

bool xEngine::HoldCall(const std::string& callId) {
    const auto calls = m_Calls.Lock();
    const CallRecord* call = calls->Find(callId);
    const auto stack = m_Components.sipStack.Get();
    if (!stack || !call || call->State != CallState::Connected) return false;
    if (!m_CallContext.IsReachableBuddy(call->RemoteSipId)) return false;
    stack->Hold(callId);
    return true;
}

bool xEngine::UnholdCall(const std::string& callId) {
    const auto calls = m_Calls.Lock();
    const CallRecord* call = calls->Find(callId);
    return call && RequestResume(m_CallContext, *calls, *call);
}

bool xEngine::MuteCall(const std::string& callId) {
    return Mute(m_CallContext, callId, true);
}

bool xEngine::UnmuteCall(const std::string& callId) {
    return Mute(m_CallContext, callId, false);
}

bool xEngine::SendDTMF(const std::string& callId, char digit) {
    const auto calls = m_Calls.Lock();
    CallRecord* call = calls->Find(callId);
    if (!call || call->State != CallState::Connected || call->MusicOnHold) {
        PlayDTMFTone(digit);
        return false;
    }
    CallActionEvent action(CallActionCode::SendDigit, callId);
    action.Digit = digit;
    return m_CallContext.Post(std::move(action));
}

void xEngine::PlayDTMFTone(char digit) {
    m_DtmfTone.Update([&](std::string& handle) { PlayKeyTone(m_CallContext, digit, handle); });
}

void xEngine::MusicOnHold(const std::string& callId, bool on) {
    const auto calls = m_Calls.Lock();
    CallRecord* call = calls->Find(callId);
    if (!call) return;
    call->MusicOnHold = on;
    CallActionEvent action(CallActionCode::PlayMusicOnHold, callId);
    action.MusicOn = on;
    m_CallContext.Post(std::move(action));
    if (!on) RestoreSilence(m_CallContext, *call);
}

void xEngine::SetCallSpeakerVolume(int percent) {
    SetVolume(m_CallContext, CallActionCode::SetSpeakerVolume, percent);
}

void xEngine::SetCallMicVolume(int percent) {
    SetVolume(m_CallContext, CallActionCode::SetMicVolume, percent);
}

void xEngine::TransferCall(const std::string& callId, const std::string& target) {
    const auto calls = m_Calls.Lock();

    // Only a ringing call can be redirected; forgetting any other would leave its peer talking to nobody.
    if (CallRecord* call = calls->Find(callId)) {
        const bool ringing = IsRinging(*call);
        if (const auto stack = m_Components.sipStack.Get(); stack && ringing) stack->Redirect(callId, target);
        EndCall(m_CallContext, *calls, *call, ringing ? EndCause::Redirected : EndCause::User, false);
    }
    UpdateAllowFeature();
}

void xEngine::TransferCallAttended(const std::string& callId, const std::string& target) {
    const auto calls = m_Calls.Lock();
    CallRecord* call = calls->Find(callId);
    const auto stack = m_Components.sipStack.Get();
    if (!stack || !call) return;

    call->TransferTarget = target;
    call->TransferPending = true;
    if (call->State == CallState::Connected) {
        stack->Hold(callId);
    } else if (!stack->Refer(callId, target)) {
        Post<CallStatusMessage>(callId, CallStatusCode::TransferRefused);
    }
}

}  // namespace ilumerio
