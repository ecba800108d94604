#include "xSip/stack/calls/CallChanges.h"

#include "platform/system/Random.h"
#include "xSip/transaction/InviteServerTransaction.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sip_stack {
namespace {

void TakeRemoteVideo(SdpMedia& video, const SdpMedia& remote) {
    video.MediaValid = true;
    video.Address = remote.Address;
    video.Port = remote.Port;
    video.CodecId = remote.CodecId;
    video.Resolution = remote.Resolution;
    video.FrameRate = remote.FrameRate;
}

/// The far end's offer is open: being checked, or waiting for the engine's answer. No INVITE of ours may start then
/// (RFC 3261 14.1).
bool PeerOfferOpen(const Call& call) {
    return call.hasPendingRequest || call.offerBeingChecked;
}

}  // namespace

void CallChanges::Hold(const std::string& callId, bool hold) {
    if (OpenHoldChange(callId)) return Log(LogModule::Sip, "Tried To Hold Call [%s] and Not Allowed", callId);
    Call* call = m_Calls.FindWithDialog(callId);
    if (!call) return;
    // No INVITE of ours may start while another is open in either direction (RFC 3261 14.1): our video change, or the
    // far end's offer that waits for our answer. The far end would refuse it, and the caller hears of it as of that
    // refusal.
    if (PeerOfferOpen(*call) || OpenVideoChange(callId)) {
        Log(LogModule::Sip, "Tried To Hold Call [%s] and Not Allowed", callId);
        return ReportHold(callId, hold, false);
    }
    SendReInvite(*call, hold ? InviteChange::Hold : InviteChange::Resume);
}

bool CallChanges::AddVideo(const std::string& callId, const LocalStream& video) {
    Call* call = m_Calls.FindWithDialog(callId);
    // Refused as a hold is while another INVITE of the call is open (RFC 3261 14.1), ours or the far end's offer that
    // waits for our answer: the engine drops the video it set up, and leaves that offer as it is.
    if (OpenVideoChange(callId) || OpenHoldChange(callId) || (call && PeerOfferOpen(*call))) {
        Log(LogModule::Sip, "Tried To Add Video to Call [%s] and Not Allowed", callId);
        return false;
    }
    if (!call) return false;
    m_Calls.ResetVideo(*call);
    m_Calls.Enable(call->video, video);
    call->conferenceAttributes.clear();
    SendReInvite(*call, InviteChange::AddVideo);
    return true;
}

void CallChanges::RemoveVideo(const std::string& callId, const std::string& medium) {
    Call* call = m_Calls.Find(callId);
    // While our hold or the far end's offer is open too, and then the video stays as it is, as after a refusal of the
    // same kind. The far end's offer is still answered as the engine decides.
    if (OpenVideoChange(callId) || OpenHoldChange(callId) || (call && PeerOfferOpen(*call)))
        return Log(LogModule::Sip, "Tried To Remove Video from Call [%s] and Not Allowed", callId);
    if (call) {
        m_Calls.ResetVideo(*call);
        call->conferenceAttributes.clear();
        if (call->dialog) SendReInvite(*call, InviteChange::RemoveVideo);
    }
    m_Core.Report(&StackCallback::OnMediaRemoved, callId, medium);
}

void CallChanges::SendReInvite(Call& call, InviteChange change, const SipChallenge& challenge) {
    if (challenge.kind == ChallengeKind::None) call.challenges = 0;
    m_Core.Open<InviteClientTransaction>([&](auto& request) {
        // Video is changed only between peers.
        if (change == InviteChange::AddVideo) {
            request.SendReInviteWithVideo(m_Core.config, call, m_Core.videoFormats, *call.dialog, challenge);
        } else if (change == InviteChange::RemoveVideo) {
            request.SendReInviteWithoutVideo(m_Core.config, call, *call.dialog, challenge);
        } else {
            request.SendHoldReInvite(m_Calls.AccountOf(call), call, *call.dialog, change == InviteChange::Hold,
                                     challenge);
        }
    });
}

void CallChanges::OnChallenge(const results::Challenge& challenge) {
    Call* call = m_Calls.FindWithDialog(challenge.callId);
    if (!call) return;
    if (challenge.challenge.kind != ChallengeKind::None && ++call->challenges <= kMaxAnsweredChallenges)
        return SendReInvite(*call, challenge.action, challenge.challenge);
    // A change given up is as refused as one answered so.
    if (challenge.action == InviteChange::Hold || challenge.action == InviteChange::Resume)
        ReportHold(call->callId, challenge.action == InviteChange::Hold, false);
}

void CallChanges::OnHoldResult(const results::HoldResult& result) {
    Call* call = m_Calls.Find(result.callId);
    if (result.challenged || !call) return;
    if (result.code == sip_status::kOk) call->heldHere = result.hold;
    ReportHold(result.callId, result.hold, result.code == sip_status::kOk);
}

/// The caller learns also of a refusal, or it would take the call for held, or an attended transfer would wait for
/// good.
void CallChanges::ReportHold(const std::string& callId, bool hold, bool done) {
    using enum CallStatusCode;
    m_Calls.ReportStatus(callId,
                         hold ? (done ? HoldConfirmed : HoldRefused) : (done ? ResumeConfirmed : ResumeRefused));
}

void CallChanges::OnVideoAdded(const results::VideoAdded& answer) {
    Call* call = m_Calls.Find(answer.callId);
    if (!call) return;
    Call answered = m_Calls.NewSipCall(call->remoteParty, false);
    m_Calls.ParseSDP(answer.body, answered);
    TakeRemoteVideo(call->video, answered.video);
    m_Calls.ReportStatus(answer.callId, CallStatusCode::VideoAdded, Describe(answered));
}

void CallChanges::DropVideo(const std::string& callId) {
    Call* call = m_Calls.Find(callId);
    if (!call) return;
    call->video.MediaValid = false;
    m_Core.Report(&StackCallback::OnVideoRemoved, callId);
}

void CallChanges::OnReInvite(Call& call, const SipMessage& invite) {
    // A late copy of the INVITE that began the call.
    if (invite.ToTag().empty()) return;
    // The peer's earlier offer still waits for our answer (RFC 3261 14.2). A repeat of it gets the 100 again, as from
    // an INVITE's server transaction (17.2.1), and the engine is not asked a second time.
    if (call.hasPendingRequest) {
        if (invite.CSeq() != PendingCSeq(call)) return RefuseOverlap(invite);
        return m_Core.Reply(invite, invite.BuildEmptyResponse(sip_status::kTrying));
    }

    Call offer = m_Calls.NewSipCall(invite.GetFromUser(), true);
    offer.useDialoutConfig = call.useDialoutConfig;
    m_Calls.ParseSDP(invite.Body(), offer);
    if (offer.video.MediaValid) {
        OnVideoOffer(call, invite, offer);
    } else if (offer.audio.MediaValid) {
        OnAudioOffer(call, invite);
    }
}

/// Between peers a hold and a resume are answered alike, and change nothing on this side. Through the dial-out account
/// the answer takes the direction that the far end asks (RFC 3264 6.1), and the engine hears when the far end stops
/// or starts taking our media: a standard peer holds us with "a=sendonly", and then wants no RTP from us.
void CallChanges::OnAudioOffer(Call& call, const SipMessage& invite) {
    if (OpenHoldChange(call.callId) || OpenVideoChange(call.callId)) {
        Log(LogModule::Engine, "Tried To Hold/Unhold Call [%s] and Not Allowed", call.callId);
        return RefuseCrossing(invite);
    }
    const MediaDirection offered = AudioDirectionOf(invite.Body());
    const MediaDirection ours = call.heldHere ? MediaDirection::SendOnly : MediaDirection::SendReceive;
    const MediaDirection direction = call.useDialoutConfig ? AnswerTo(offered, ours) : MediaDirection::ReceiveOnly;

    SipMessage answer(invite.Config());
    answer.BuildReInviteOk(invite, invite.GetDialogInfo(), call, direction);
    Reply(invite, answer.Text());
    if (call.useDialoutConfig) m_Calls.NotePeerReceives(call, Receives(offered));
}

void CallChanges::OnVideoOffer(Call& call, const SipMessage& invite, const SipCall& offer) {
    if (const Transaction* ours = OpenVideoChange(call.callId)) {
        Log(LogModule::Sip, "Tried To Add/Remove Video to/from Call [%s] and Not Allowed", call.callId);
        if (offer.video.Port > 0) {
            m_Core.transactions.Remove(ours->Id());
            DropVideo(call.callId);
        }
        RefuseCrossing(invite);
    } else if (OpenHoldChange(call.callId)) {
        Log(LogModule::Sip, "Tried To Add/Remove Video to/from Call [%s] and Not Allowed", call.callId);
        RefuseCrossing(invite);
    } else if (offer.video.Port == 0) {
        m_Calls.ResetVideo(call);
        m_Core.Report(&StackCallback::OnMediaRemoved, call.callId, "video");
        SipMessage answer(invite.Config());
        answer.BuildOkWithOffer(invite, invite.GetDialogInfo(), call, invite.RouteSet(), sip_status::kOk);
        Reply(invite, answer.Text());
    } else {
        // The engine is asked without our lock, and a change of ours that it sends meanwhile must not cross this offer.
        call.offerBeingChecked = true;
        m_Core.Ask(&StackCallback::HasSingleActiveCall, [this, invite, offer](bool allowed) {
            if (Call* asked = m_Calls.Find(invite.CallId())) asked->offerBeingChecked = false;
            Reply(invite, allowed ? invite.BuildEmptyResponse(sip_status::kTrying)
                                  : invite.BuildRefusal({sip_status::kTemporarilyUnavailable}));
            if (allowed) AwaitVideoDecision(invite, offer);
        });
    }
}

void CallChanges::AwaitVideoDecision(const SipMessage& invite, const SipCall& offer) {
    Call* call = m_Calls.Find(invite.CallId());
    if (!call || std::exchange(call->hasPendingRequest, true)) return;
    call->pendingRequest = invite.Text();
    m_Calls.Enable(call->video, {});
    TakeRemoteVideo(call->video, offer.video);
    m_Calls.ReportStatus(call->callId, CallStatusCode::VideoOffered, Describe(offer));
}

void CallChanges::AnswerPendingInvite(const std::string& callId, const std::optional<LocalStream>& video) {
    Call* call = m_Calls.Find(callId);
    if (!call || !std::exchange(call->hasPendingRequest, false)) return;
    SipMessage invite(m_Calls.AccountOf(*call), std::exchange(call->pendingRequest, {}));
    invite.Parse();

    SipMessage answer(invite.Config());
    if (video) {
        m_Calls.Enable(call->video, *video);
        answer.BuildInviteOk(invite, invite.GetDialogInfo(), *call);
    } else {
        m_Calls.ResetVideo(*call);
        answer.BuildTemporarilyUnavailable(invite, invite.GetDialogInfo(), {});
    }
    Reply(invite, answer.Text());
    m_Core.transactions.Remove(call->transactionId);
}

void CallChanges::Reply(const SipMessage& invite, std::string answer) {
    // Our peers have always been given the route this way. A provider's proxies keep the dialog's route only from
    // Record-Route, and without it the caller's ACK and BYE find no way to us.
    if (PathOf(invite.Config()) == SipPath::Main) ReplaceAll(answer, "\nRecord-Route:", "\nRoute:");
    // A final answer is repeated until its ACK, as that of the first INVITE is (RFC 3261 13.3.1.4, 17.2.1): over UDP a
    // lost one would leave the far end waiting for good, and its repeated re-INVITE would be taken for a new offer.
    if (!answer.starts_with("SIP/2.0 1")) return KeepAnswer(invite, std::move(answer));
    m_Core.Reply(invite, answer);
}

/// Our own change of the call crosses the peer's (RFC 3261 14.2). The refusal is kept until its ACK: a repeat of the
/// peer's re-INVITE that arrives after our change has ended must get the same answer, not be taken as a new one.
void CallChanges::RefuseCrossing(const SipMessage& invite) {
    KeepAnswer(invite, invite.BuildRefusal({sip_status::kRequestPending}));
}

/// A new offer while the peer's last one is unanswered: the peer may try again after a while of our choosing, from 0 to
/// 10 seconds (RFC 3261 14.2).
void CallChanges::RefuseOverlap(const SipMessage& invite) {
    uint8_t draw = 0;
    FillRandom({&draw, 1});
    KeepAnswer(invite,
               invite.BuildRefusal({sip_status::kServerInternalError, FormatString("Retry-After: %d\r\n", draw % 11)}));
}

/// Sends a final answer again on its timers until its ACK, and to each repeat of the re-INVITE. A refusal says only
/// which request it answers: the far end's Contact is not ours to give back, nor is its offer.
void CallChanges::KeepAnswer(const SipMessage& invite, std::string answer) {
    m_Core.Open<InviteServerTransaction>([&](auto& repeater) { repeater.RepeatAnswer(invite, std::move(answer)); });
}

int CallChanges::PendingCSeq(const Call& call) const {
    SipMessage pending(m_Calls.AccountOf(call), call.pendingRequest);
    pending.Parse();
    return pending.CSeq();
}

InviteClientTransaction* CallChanges::OpenHoldChange(const std::string& callId) const {
    return m_Calls.FindChange(callId, InviteChange::Hold, InviteChange::Resume);
}

InviteClientTransaction* CallChanges::OpenVideoChange(const std::string& callId) const {
    return m_Calls.FindChange(callId, InviteChange::AddVideo, InviteChange::RemoveVideo);
}

}  // namespace ilumerio::sip_stack
