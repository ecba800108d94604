/*
 * Takes a call from its arrival to its acceptance. EngineCallArrived checks features,
 * do-not-disturb and admission in that order, and either refuses the call or lets Receive choose a
 * media route and enter the record. Accepting is split in two: AcceptCall and AcceptSession only
 * post an event, and OnAcceptRequest later does the work under the call lock, on the record as it
 * is by then.
 */
#include "xEngine/calls/Availability.h"
#include "xEngine/calls/CallLog.h"
#include "xEngine/calls/RemoteMedia.h"
#include "xEngine/calls/media/MediaPaths.h"
#include "xEngine/calls/media/MediaRoute.h"
#include "xEngine/calls/steps/Answering.h"
#include "xEngine/calls/steps/ConferenceLegs.h"
#include "xEngine/xEngine.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

void Refuse(const CallContext& context, const CallArrivedMessage& message, bool logAsMissed) {
    if (logAsMissed) context.Show(CallLogEvent(MissedCallEntry(message.Offer.RemoteSipId)));
    if (const auto stack = context.components.sipStack.Get()) stack->EndCall(message.CallId);
}

void Receive(const CallContext& context, CallSet& calls, const CallArrivedMessage& message, bool waiting) {
    CallRecord call = RecordOfOffer(message.CallId, message.Offer, context.userData.GetPreferences().FileTransferStore);
    call.CallWaiting = waiting;
    if (!call.Collab.IsCollab) {
        Log(LogModule::Engine, "xEngine::EngineCallArrived -- Received %s call.", call.HasVideo ? "VIDEO" : "AUDIO");
    }

    // The route is chosen on a local record, so a call whose ports fail never enters the set.
    // Ready presents the call at once; with any outcome other than Ready or Failed it is entered
    // but not presented here.
    const PortOutcome ports = ChooseMediaRoute(context, call, PortDirection::Answer, PortKindOf(call));
    if (ports == PortOutcome::Failed) {
        // Whatever was set up under this call id is released before the refusal, as no record
        // remains that could do it later.
        context.ports.DelPort(call.CallId);
        return Refuse(context, message, false);
    }
    CallRecord& entered = context.Enter(calls, std::move(call));
    if (ports == PortOutcome::Ready) PresentIncoming(context, entered);
}

/// The peer is not told: it only hears nothing.
void HoldConnectedCall(const CallContext& context, CallSet& calls) {
    for (auto& [callId, call] : calls.Records) {
        if (call.Collab.IsCollab || call.State != CallState::Connected) continue;
        SetHeld(context, call, true);
        // The loop stops at the first connected call, so one call at most is held.
        return context.Show(SessionEvent(SessionCode::CallHeld, callId));
    }
}

void Accept(const CallContext& context, CallSet& calls, const AcceptSessionEvent& event) {
    CallRecord* call = calls.Find(event.CallId);
    // A request must be present exactly when the call is a collaboration. An event that answers
    // also needs a call that still rings, so a second accept of the same call does nothing.
    if (!call || call->Collab.IsCollab != event.Request.has_value() || (event.Answer && !IsRinging(*call))) return;
    if (event.Request) return AnswerSession(context, *call, *event.Request, event.Answer);

    // This must come before AnswerCall, or the call being accepted could count as the connected
    // one and be put on hold itself.
    HoldConnectedCall(context, calls);
    // The windows go into the record before the answer, since AnswerCall is given only the record.
    if (event.Layout) CopyPanes(*event.Layout, call->V.Layout);
    AnswerCall(context, *call);
    if (call->Collab.VideoConference) {
        // A guest's controls act on its call to the host, which is up from here on.
        SessionEvent joined = ConferenceNotice(SessionCode::PartyJoined, ConferenceKind::Video);
        joined.CallId = call->CallId;
        return context.Show(std::move(joined));
    }
    context.Show(
        SessionEvent(call->HasVideo ? SessionCode::VideoConnected : SessionCode::AudioConnected, call->CallId));
}

}  // namespace

void xEngine::EngineCallArrived(const CallArrivedMessage& message) {
    const SessionDescription& offer = message.Offer;
    // The feature check comes first, so a caller offering something that is switched off is told
    // so even while do-not-disturb is on.
    if (!IsFeatureOn(GetFeatureBits(), offer)) {
        Refuse(m_CallContext, message, false);
        return SendFeatureNotSupported(offer.RemoteSipId);
    }
    // During do-not-disturb only a plain audio call is logged as missed; an offer with video or a
    // collaboration stream is refused without an entry.
    if (m_DoNotDisturb) return Refuse(m_CallContext, message, !offer.Collab.MediaValid && !offer.Video.MediaValid);

    const auto calls = m_Calls.Lock();
    // The same call may be reported again; the record already there is kept.
    if (calls->Find(message.CallId)) return;
    const Admission admission = Admit(*calls, offer);
    if (admission == Admission::Refuse || admission == Admission::RefuseAsMissed) {
        Refuse(m_CallContext, message, admission == Admission::RefuseAsMissed);
    } else {
        // A recording may be using the devices, so it is stopped before the call is set up. A
        // refused call leaves it running.
        ReclaimDevices();
        Receive(m_CallContext, *calls, message, admission == Admission::Wait);
    }
    UpdateAllowFeature();
}

void xEngine::ReclaimDevices() {
    // Both flags are read and cleared before the test. Exchanging them inside one condition could
    // skip the second and leave it set.
    const bool audioBusy = m_AudioDeviceBusy.exchange(false);
    const bool videoBusy = m_VideoDeviceBusy.exchange(false);
    if (!audioBusy && !videoBusy) return;
    StopVideoRecording();
    StopVoiceRecording();
    PostToUi<UIHelperMessage>("", UIHelperMode::StopDeviceUse);
}

void xEngine::AcceptCall(const std::string& callId, const std::optional<VideoWindowLayout>& layout) {
    AcceptSessionEvent event(callId);
    event.Layout = layout;
    m_CallContext.Post(std::move(event));
}

void xEngine::AcceptSession(const std::string& callId, const SessionRequest& request, bool answer) {
    AcceptSessionEvent event(callId);
    event.Request = request;
    event.Answer = answer;
    m_CallContext.Post(std::move(event));
}

void xEngine::OnAcceptRequest(const AcceptSessionEvent& event) {
    Accept(m_CallContext, *m_Calls.Lock(), event);
    UpdateAllowFeature();
}

}  // namespace ilumerio
