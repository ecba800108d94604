/*
 * Turns each status report of the SIP stack into changes of the call's record, its media and what
 * the user is shown. EngineCallStatus finds the record under the call lock and hands both to a
 * StatusHandler, which picks the step by status. Steps that need the far end's session description
 * go through a second switch. Holding, resuming, transferring and linking calls take several
 * reports, so what is still to be done waits in the record, in TransferPending, TransferTarget and
 * LinkedCallId, until the matching confirmation or refusal arrives.
 */
#include "xEngine/calls/CallLog.h"
#include "xEngine/calls/CallRecords.h"
#include "xEngine/calls/RemoteMedia.h"
#include "xEngine/calls/media/CallTones.h"
#include "xEngine/calls/media/MediaPaths.h"
#include "xEngine/calls/steps/Answering.h"
#include "xEngine/calls/steps/ConferenceLegs.h"
#include "xEngine/calls/steps/Ending.h"
#include "xEngine/calls/steps/MediaChanges.h"
#include "xEngine/calls/steps/Offering.h"
#include "xEngine/xEngine.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

/// What one report of the SIP stack does to one call. It lives under the call lock, for that one report.
class StatusHandler {
public:
    // The conference is looked up once, at the start of the report, and serves all steps of it.
    StatusHandler(const CallContext& context, CallSet& calls, CallRecord& call)
        : m_Context(context), m_Calls(calls), m_Call(call), m_Conference(calls.FindConferenceOfCall(call.CallId)) {}

    // A status that ends the call returns straight after EndCall, and nothing later in the report
    // relies on the record still being there. Keep it so when adding a case.
    void Handle(const CallStatusMessage& message) {
        switch (message.Status) {
        case CallStatusCode::Ringing:
            return OnRinging();
        case CallStatusCode::Busy:
            return OnBusy();
        case CallStatusCode::Ended:
        case CallStatusCode::RequestFailed:
            return EndCall(m_Context, m_Calls, m_Call, EndCause::Peer, true);
        case CallStatusCode::NoAnswer:
            return EndCall(m_Context, m_Calls, m_Call, EndCause::NoAnswer, true);
        case CallStatusCode::Unconfirmed:
            // The user hears that the connection broke; the stack has told the far end already.
            return EndCall(m_Context, m_Calls, m_Call, EndCause::PeerLost, true);
        case CallStatusCode::HoldConfirmed:
            return OnHoldConfirmed();
        case CallStatusCode::ResumeConfirmed:
            return OnResumeConfirmed();
        case CallStatusCode::HoldRefused:
            return OnHoldRefused();
        case CallStatusCode::ResumeRefused:
            return OnResumeRefused();
        case CallStatusCode::PeerHeld:
        case CallStatusCode::PeerResumed:
            return OnPeerHold(message.Status == CallStatusCode::PeerHeld);
        case CallStatusCode::TransferRefused:
            return OnTransferRefused();
        case CallStatusCode::TransferRequested:
            return OnTransferRequested(message.Message);
        case CallStatusCode::TransferDone:
            return EndCall(m_Context, m_Calls, m_Call, EndCause::User, true);
        default:
            // These statuses mean nothing without a description: an Answered report that carries
            // none changes nothing in the record.
            if (message.Description) Handle(message.Status, *message.Description);
        }
    }

private:
    void Handle(CallStatusCode status, const SessionDescription& description) {
        switch (status) {
        case CallStatusCode::EarlyAnswer:
            return OnEarlyAnswer(description);
        case CallStatusCode::Answered:
            return OnAnswered(description);
        case CallStatusCode::VideoOffered:
            return OnVideoOffered(description);
        case CallStatusCode::VideoAdded:
            return OnVideoAdded(description);
        case CallStatusCode::PeerUpdate:
            return BeginPeerUpdate(m_Context, m_Calls, m_Call, description);
        case CallStatusCode::HandoffAnswered:
            return ResumeAfterHandoff(m_Context, m_Call, description);
        default:
            return;
        }
    }

    void OnRinging() {
        // A Ringing report that comes late, after the answer or after early media, must not start
        // the ringback over the peer's sound.
        if (m_Call.Collab.IsCollab || m_Call.State != CallState::Alerting || m_Call.EarlyMedia) return;
        StartRingback(m_Context, m_Calls, m_Call);
    }

    void OnBusy() {
        // Only the tone changes here. The record stays until a report that ends the call.
        if (m_Conference) return;
        StopTone(m_Context, m_Call.ToneId);
        PlayBusyTone(m_Context);
    }

    void OnEarlyAnswer(const SessionDescription& answer) {
        if (m_Call.Collab.IsCollab || !answer.Audio.MediaValid) return;
        m_Context.ports.DelPort(m_Call.CallId);
        StopTone(m_Context, m_Call.ToneId);
        // From here on OnRinging ignores further Ringing reports. ConnectCall clears the flag when
        // the real answer comes.
        m_Call.EarlyMedia = true;
        CopyStream(answer.Audio, m_Call.A);
        CopyKeys(answer.Audio, m_Call.A);
        OpenVoicePath(m_Context, m_Call);
    }

    void OnAnswered(const SessionDescription& answer) {
        m_Context.ports.DelPort(m_Call.CallId);
        // The conference has a port entry of its own, under VideoLegCallId, besides the one under
        // the id of this leg.
        if (m_Conference) m_Context.ports.DelPort(m_Conference->VideoLegCallId);
        m_Call.State = CallState::Connected;
        // The keys go into the record before the branches below, because both may open the voice
        // path from it.
        CopyKeys(answer.Audio, m_Call.A);
        CopyKeys(answer.Video, m_Call.V);
        if (m_Call.Collab.IsCollab) {
            ConnectSession(answer);
        } else {
            ConnectCall(answer);
        }
        // The conference hears of the party only after the leg is marked connected and its media
        // is set up.
        if (m_Conference) PartyJoined(m_Context, *m_Conference, m_Call);
    }

    void ConnectCall(const SessionDescription& answer) {
        StopTone(m_Context, m_Call.ToneId);
        CopyStream(answer.Audio, m_Call.A);
        // Video stays only if this side had it and the answer accepts it. A video call answered
        // with valid audio alone gets HasVideo false and is announced as AudioConnected.
        m_Call.HasVideo = m_Call.HasVideo && answer.Video.MediaValid;
        if (m_Call.HasVideo) CopyStream(answer.Video, m_Call.V);
        OpenVoicePath(m_Context, m_Call);
        m_Call.EarlyMedia = false;
        MarkConnected(m_Call);

        if (m_Call.HasVideo) m_Context.Show(UIHelperMessage(m_Call.CallId, UIHelperMode::MediaAssist));
        // A leg gives no connected notice of its own; OnAnswered reports it through PartyJoined
        // instead.
        if (!m_Conference) Notify(m_Call.HasVideo ? SessionCode::VideoConnected : SessionCode::AudioConnected);
    }

    void ConnectSession(const SessionDescription& answer) {
        // In a collaboration call the two streams change their roles: A holds the session's stream
        // and V holds its voice, not video.
        CopyStream(answer.Collab, m_Call.A);
        if (m_Call.SessionHasVoice && answer.Audio.MediaValid) {
            CopyStream(answer.Audio, m_Call.V);
            OpenVoicePath(m_Context, m_Call);
        }
        BeginSession(m_Context, m_Call);
    }

    // The hold may be the first half of an attended transfer. Then the REFER goes out only now,
    // with the call held, and CallHeld is not shown. If there is no stack or it does not take the
    // REFER, the transfer counts as refused and the call is resumed.
    void OnHoldConfirmed() {
        Log(LogModule::Engine, "xEngine -- holding call %s.", m_Call.CallId);
        SetHeld(m_Context, m_Call, true);
        if (!m_Call.TransferPending) return Notify(SessionCode::CallHeld);
        const auto stack = m_Context.components.sipStack.Get();
        if (!stack || !stack->Refer(m_Call.CallId, m_Call.TransferTarget)) OnTransferRefused();
    }

    // This also completes LinkCalls, which stored the id of the connected call in LinkedCallId
    // before asking for this resume. With no link, or when the linked call is gone, it is an
    // ordinary resume.
    void OnResumeConfirmed() {
        SetHeld(m_Context, m_Call, false);
        // The link is taken out of the record as it is read, so a later resume cannot join the
        // calls again.
        CallRecord* linked = m_Calls.Find(std::exchange(m_Call.LinkedCallId, {}));
        if (!linked) return Notify(SessionCode::AudioConnected);
        SetHeld(m_Context, *linked, false);
        JoinCalls(m_Context, m_Calls, m_Call, *linked);
    }

    /// The call goes on as it was. An attended transfer that waited for the hold fails, or it would stay shown as
    /// under way, and its REFER would follow some later hold.
    void OnHoldRefused() {
        Log(LogModule::Engine, "xEngine -- the peer did not hold call %s.", m_Call.CallId);
        if (!m_Call.TransferPending) return;
        m_Call.TransferTarget.clear();
        m_Call.TransferPending = false;
        // Unlike OnTransferRefused, this asks for no resume, since the hold never took effect.
        Notify(SessionCode::TransferFailed);
        Notify(SessionCode::AudioConnected);
    }

    /// The call stays held. A link that waited for this resume is undone, and the connected call that it had silenced
    /// speaks again, as muted as it was; otherwise it would stay silent, and join any later resume of this call.
    void OnResumeRefused() {
        Log(LogModule::Engine, "xEngine -- the peer did not resume call %s.", m_Call.CallId);
        CallRecord* linked = m_Calls.Find(std::exchange(m_Call.LinkedCallId, {}));
        if (!linked || linked->State != CallState::Connected) return;
        // This undoes the HoldChannel action that LinkCalls posted for the connected call.
        m_Context.Post(CallActionEvent(CallActionCode::ResumeChannel, linked->CallId));
        RestoreSilence(m_Context, *linked);
        m_Context.Show(SessionEvent(SessionCode::AudioConnected, linked->CallId));
    }

    /// The call stays as the user sees it; only our sending stops or starts again.
    void OnPeerHold(bool held) {
        Log(LogModule::Engine, "xEngine -- the far end %s call %s.", held ? "holds" : "resumes", m_Call.CallId);
        // The peer's hold is kept apart from State, so a call held by the far end still counts as
        // Connected here.
        m_Call.PeerHolds = held;
        m_Context.Post(CallActionEvent(held ? CallActionCode::PeerHeld : CallActionCode::PeerResumed, m_Call.CallId));
    }

    void OnTransferRefused() {
        // Both fields are cleared before the resume is requested. If TransferPending stayed set,
        // the next confirmed hold would send a REFER again.
        m_Call.TransferTarget.clear();
        m_Call.TransferPending = false;
        Notify(SessionCode::TransferFailed);
        RequestResume(m_Context, m_Calls, m_Call);
    }

    void OnTransferRequested(const std::string& target) {
        CallRecord replacement = RecordOfCall(target, {}, std::nullopt);
        replacement.ReferringCallId = m_Call.CallId;
        // The notice must take the new call's id before the record is moved into StartOutgoing. It
        // is shown only if that call could be started.
        SessionEvent notice(SessionCode::BeingTransferred, m_Call.CallId);
        notice.TransferCallId = replacement.CallId;
        notice.TransferSipId = target;
        if (StartOutgoing(m_Context, m_Calls, std::move(replacement))) m_Context.Show(std::move(notice));
    }

    void OnVideoOffered(const SessionDescription& offer) {
        // Video can be added only to a plain call. An offer that also carries a collaboration
        // stream, or has no valid video, is dropped without a notice.
        if (m_Call.Collab.IsCollab || offer.Collab.MediaValid || !offer.Video.MediaValid) return;
        CopyStream(offer.Video, m_Call.V);
        BeginAddingVideo(m_Context, m_Call, PortDirection::Answer);
    }

    void OnVideoAdded(const SessionDescription& answer) {
        if (m_Call.Collab.IsCollab || answer.Collab.MediaValid || !answer.Video.MediaValid) return;
        // HasVideo turns true only with the peer's valid answer, so an offer still under way
        // leaves the call an audio call.
        m_Call.HasVideo = true;
        CopyStream(answer.Video, m_Call.V);
        m_Context.ports.DelPort(m_Call.CallId);
        m_Context.Show(UIHelperMessage(m_Call.CallId, UIHelperMode::ShowVideo));
    }

    void Notify(SessionCode code) { m_Context.Show(SessionEvent(code, m_Call.CallId)); }

    const CallContext& m_Context;
    CallSet& m_Calls;
    CallRecord& m_Call;
    ConferenceEntry* const m_Conference;  ///< Null unless the call is a leg.
};

}  // namespace

void xEngine::EngineCallStatus(const CallStatusMessage& message) {
    Log(LogModule::Engine, "xEngine::EngineCallStatus for call ID %s with status %d.", message.CallId, message.Status);
    // The lock is held until the handler is done, because the handler works on references into the
    // locked set.
    const auto calls = m_Calls.Lock();
    CallRecord* call = calls->Find(message.CallId);
    if (!call) return Log(LogModule::Engine, "Call ID %s is not present!.", message.CallId);

    StatusHandler(m_CallContext, *calls, *call).Handle(message);
    // These statuses leave the call's State as it was, so UpdateAllowFeature is not run for them.
    const bool onlyInforms = message.Status == CallStatusCode::Ringing || message.Status == CallStatusCode::Busy ||
                             message.Status == CallStatusCode::TransferAccepted ||
                             message.Status == CallStatusCode::PeerHeld ||
                             message.Status == CallStatusCode::PeerResumed;
    if (!onlyInforms) UpdateAllowFeature();
}

}  // namespace ilumerio
