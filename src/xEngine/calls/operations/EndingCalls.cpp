/*
 * Ends calls, sessions and conferences, whether the user, a lost peer, a lost connection or a full
 * disk is the reason. The work on a single call is done by EndCall under the call lock; the
 * methods here choose the calls and the cause. As ending one call can change the set of records,
 * none of them goes on iterating over the records after an EndCall.
 */
#include "xEngine/calls/CallRecords.h"
#include "xEngine/calls/steps/ConferenceLegs.h"
#include "xEngine/calls/steps/Ending.h"
#include "xEngine/xEngine.h"

namespace ilumerio {
namespace {

void EndCallBecause(const CallContext& context, CallSet& calls, const std::string& callId, EndCause cause) {
    if (CallRecord* call = calls.Find(callId)) EndCall(context, calls, *call, cause, true);
}

void CloseAllConferences(const CallContext& context, CallSet& calls) {
    while (!calls.Conferences.empty()) {
        // The front entry is taken again and again, so the loop ends only because CloseConference
        // removes it from the list.
        const ConferenceEntry closed = CloseConference(context, calls, calls.Conferences.front());
        if (closed.Kind == ConferenceKind::Video) context.Show(UIHelperMessage({}, UIHelperMode::CloseVideoCall));
        // A sharing conference closes without a notice, while a video conference sends both the
        // window message and the ended notice.
        if (closed.Kind != ConferenceKind::AppShare)
            context.Show(ConferenceNotice(SessionCode::ConferenceEnded, closed));
    }
}

}  // namespace

void xEngine::EndSession(const std::string& callId, bool notify) {
    const auto calls = m_Calls.Lock();
    if (CallRecord* call = calls->Find(callId)) {
        EndCall(m_CallContext, *calls, *call, EndCause::User, notify);
    } else {
        LeaveConference(m_CallContext, *calls, callId);  // It may be a leg that has not been placed yet.
    }
    UpdateAllowFeature();
}

void xEngine::EndSessionForFullDisk(const std::string& callId) {
    EndCallBecause(m_CallContext, *m_Calls.Lock(), callId, EndCause::DiskFull);
    UpdateAllowFeature();
}

void xEngine::EndSessionForLostConnection(const std::string& callId) {
    EndCallBecause(m_CallContext, *m_Calls.Lock(), callId, EndCause::ConnectionLost);
    UpdateAllowFeature();
}

void xEngine::EngineEndSession(const EndSessionMessage& message) {
    EndSession(message.CallId, message.Notify);
}

void xEngine::EnginePeerLost(const PeerLostMessage& message) {
    const auto calls = m_Calls.Lock();
    // The ids are copied first, because EndCall may change Records while they are being searched.
    std::vector<std::string> lost;
    for (const auto& [callId, call] : calls->Records) {
        if (call.RemoteSipId == message.SipId) lost.push_back(callId);
    }
    for (const std::string& callId : lost) {
        // Ending one call may end another with it, such as the voice of a share.
        if (CallRecord* call = calls->Find(callId)) EndCall(m_CallContext, *calls, *call, EndCause::PeerLost, true);
    }
    UpdateAllowFeature();
    m_GroupChats.PeerLost(message.SipId);
}

void xEngine::EndSharingOfApplication(const SessionRequest& request) {
    const auto calls = m_Calls.Lock();
    for (auto& [callId, call] : calls->Records) {
        if (!IsShare(call.Collab.Type) || call.Collab.WindowId != request.WindowId) continue;
        EndCall(m_CallContext, *calls, call, EndCause::User, false);
        // The loop has to stop here: after EndCall its position in Records may no longer be valid.
        // So one call at most ends per request.
        break;
    }
    UpdateAllowFeature();
}

void xEngine::EndSessionsWithContact(const std::string& sipId) {
    const auto calls = m_Calls.Lock();
    for (const auto& [callId, call] : calls->Records) {
        // An empty SIP id matches every call. The endings are posted, not carried out, which keeps
        // Records unchanged during the loop. For a share, Notify is false.
        if (sipId.empty() || call.RemoteSipId == sipId) Post<EndSessionMessage>(callId, !IsShare(call.Collab.Type));
    }
    if (sipId.empty()) return CloseAllConferences(m_CallContext, *calls);

    for (const ConferenceEntry& conference : calls->Conferences) {
        for (const ConferenceParty& party : conference.Parties) {
            // A leg that is not placed yet has no record, so the first loop missed it. EndSession
            // will find none either and take the party out through LeaveConference.
            if (party.SipId == sipId && !calls->Find(party.CallId)) Post<EndSessionMessage>(party.CallId, false);
        }
    }
}

}  // namespace ilumerio
