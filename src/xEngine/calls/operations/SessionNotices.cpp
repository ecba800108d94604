/*
 * Handles engine messages that restart an application share, report a peer's key request or bring
 * new media keys. Each handler holds the table lock while it reads or changes a call.
 */
#include "sharing/DesktopShareController.h"
#include "xEngine/calls/CallRecords.h"
#include "xEngine/calls/media/MediaPaths.h"
#include "xEngine/xEngine.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/Log.h"

namespace ilumerio {

void xEngine::EngineResetMedia(const ResetMediaMessage& message) {
    Log(LogModule::Engine, "EngineResetMedia : feature=[%s], callid=[%s]", message.Feature, message.CallId);
    if (message.Feature != ResetMediaMessage::kAppShare) return;

    const auto calls = m_Calls.Lock();
    CallRecord* call = calls->Find(message.CallId);
    const auto sharing = m_Components.sharing.Get();
    if (!sharing || !call || !IsShare(call->Collab.Type) || call->State != CallState::Connected) return;

    const std::string key = ShareKeyOf(*calls, *call);
    // The same key stops the old session and starts the new one, so it is worked out once for
    // both.
    sharing->StopSession(key, call->A.Channel, false);
    StartShare(m_CallContext, *call, key);
}

void xEngine::EnginePeerKeyData(const PendingRequestMessage& message) {
    const auto calls = m_Calls.Lock();
    // An application share conference does not count as busy here. When busy, the request is
    // answered with `false` and the user is not asked.
    const bool busy = calls->CountActiveCalls() > 0 || calls->HasConference(ConferenceKind::Audio) ||
                      calls->HasConference(ConferenceKind::Video);
    if (!busy) return PostToUi<PendingRequestMessage>(message);
    if (const auto stack = m_Components.sipStack.Get()) stack->AnswerPendingRequest(message.Key, false);
}

void xEngine::EngineUpdateCallKeys(const CallKeysMessage& message) {
    const auto calls = m_Calls.Lock();
    if (CallRecord* call = calls->Find(message.CallId)) {
        // Only the sending keys change; the receiving side is left as it was.
        call->A.TxCrypto = message.Audio;
        call->V.TxCrypto = message.Video;
    }
}

}  // namespace ilumerio
