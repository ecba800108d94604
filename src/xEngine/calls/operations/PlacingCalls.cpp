/*
 * Starts outgoing calls and collaboration sessions, and opens the media of a call already in the
 * table. Both kinds of start build a record and share `StartCall`.
 */
#include "xEngine/calls/CallRecords.h"
#include "xEngine/calls/media/MediaPaths.h"
#include "xEngine/calls/steps/Offering.h"
#include "xEngine/xEngine.h"
#include "xUtil/Log.h"

namespace ilumerio {

bool xEngine::PlaceCall(const std::string& sipId, std::string& callId, const std::optional<VideoWindowLayout>& layout) {
    return StartCall(RecordOfCall(sipId, callId, layout), callId);
}

bool xEngine::StartCollaboration(const std::string& sipId, std::string& callId, const SessionRequest& request) {
    return StartCall(RecordOfSession(sipId, callId, request), callId);
}

bool xEngine::StartCall(CallRecord call, std::string& callId) {
    if (!m_Components.sipStack.Get()) return false;
    // Read before the record is moved away, and set even when the start then fails.
    callId = call.CallId;
    // The temporary lock ends with this statement, before the features are updated.
    const bool started = StartOutgoing(m_CallContext, *m_Calls.Lock(), std::move(call));
    UpdateAllowFeature();
    return started;
}

void xEngine::MediaAssist(const std::string& callId) {
    Log(LogModule::Engine, "xEngine::MediaAssist for callid %s.", callId);
    const auto calls = m_Calls.Lock();
    CallRecord* call = calls->Find(callId);
    if (!call) return;

    // A share takes precedence: its video path is not opened here.
    if (IsShare(call->Collab.Type)) {
        StartShare(m_CallContext, *call, ShareKeyOf(*calls, *call));
    } else if (call->HasVideo) {
        OpenVideoPath(m_CallContext, *call);
    }
}

}  // namespace ilumerio
