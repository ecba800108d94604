/*
 * Places calls and sessions, and turns the responses to their INVITEs into call state and reports
 * to the engine. Invite and InviteCollaboration fill in a call, Place puts it in the table, and
 * SendInvite opens the transaction whose id, kept in the call, leads challenges, progress and
 * failures back to it. Answers that reach no waiting transaction are acknowledged or ended with a
 * BYE from what the response itself carries.
 */
#include "xSip/stack/calls/OutgoingCalls.h"

#include "xSip/message/SharedLines.h"
#include "xSip/transaction/NonInviteClientTransaction.h"
#include "xUtil/Log.h"
#include "xUtil/text/Identifiers.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sip_stack {
namespace {

constexpr std::string_view kAutoEngageMark = "$$";

bool AwaitsRelay(const LocalStream& stream) {
    return Contains(stream.address, "127.0.0.1");
}

}  // namespace

// True does not prove that a call exists: with a loopback address nothing is sent and callId stays
// as given. False means that the Call-ID is in use.
bool OutgoingCalls::Invite(std::string& callId, const CallSetup& setup, const std::string& conferenceAttributes) {
    if (AwaitsRelay(setup.media.first) || AwaitsRelay(setup.media.second)) return true;

    Call call = m_Calls.NewSipCall(setup.remoteParty, true);
    call.autoEngage = setup.mediaKey.starts_with(kAutoEngageMark);
    call.mediaKey = setup.mediaKey;
    // Removes the mark wherever it stands, not just in front: "$$ab$$c" sets autoEngage and leaves
    // the key "abc".
    ReplaceAll(call.mediaKey, kAutoEngageMark, "");
    m_Calls.OfferCall(call, setup.media, conferenceAttributes);

    const SBC* sbc = m_Core.transport.Sbc();
    // A party that the SBC does not list as a peer is called through the dial-out account. Set
    // before Place, since SendInvite picks the account by it.
    call.useDialoutConfig = sbc && !sbc->HasPeer(setup.remoteParty);
    m_Calls.MakeKeys(call);
    return Place(callId, std::move(call));
}

bool OutgoingCalls::InviteCollaboration(std::string& callId, const CallSetup& setup, const CollaborationOffer& offer) {
    if (AwaitsRelay(setup.media.first)) return true;

    Call call = m_Calls.NewSipCall(setup.remoteParty, true);
    call.mediaKey = setup.mediaKey;
    m_Calls.OfferSession(call, setup.media, offer);
    call.collab.DesktopShare = offer.shareDesktop;
    return Place(callId, std::move(call));
}

bool OutgoingCalls::Place(std::string& callId, Call call) {
    // A new id goes back to the caller through the reference.
    if (callId.empty()) callId = MakeUniqueId();
    call.callId = callId;
    Call* placed = m_Calls.Add(std::move(call));
    if (placed) SendInvite(*placed);
    return placed != nullptr;
}

// Takes the call in the table, not a copy, because the new transaction's id is written into it.
// After a challenge the INVITE goes out again with the same Call-ID but in a new transaction, so
// late results of the old one no longer find the call.
void OutgoingCalls::SendInvite(Call& call, const SipChallenge& challenge, std::string_view fromTag) {
    m_Core.Open<InviteClientTransaction>([&](auto& request) {
        call.transactionId = request.Id();
        request.SendInvite(m_Calls.AccountOf(call), call, m_Core.videoFormats, call.callId, challenge, fromTag);
    });
}

void OutgoingCalls::OnChallenge(const results::Challenge& challenge) {
    Call* call = m_Calls.FindByTransactionId(challenge.transactionId);
    if (!call) return;
    // Counted before the comparison: with a limit of 2, the first two challenges are answered and
    // the third fails the call. The call still holds the challenged transaction's id here, so
    // OnFailure can find it.
    if (++call->challenges > kMaxAnsweredChallenges) return OnFailure(challenge.transactionId);
    SendInvite(*call, challenge.challenge, challenge.fromTag);
}

void OutgoingCalls::OnDialog(SipDialog dialog) {
    if (Call* call = m_Calls.Find(dialog.callId)) call->dialog = std::move(dialog);
}

void OutgoingCalls::OnDialogEnded(const std::string& callId) {
    Call* call = m_Calls.Find(callId);
    if (!call) return;
    // Before an answer only the dialog is dropped; the call stays, as its INVITE may still be
    // answered.
    if (call->state == SipCallState::Unanswered) return call->dialog.reset();
    // The far end answered our change of the call as one of a dialog that it no longer has (RFC 3261 12.2.1.2), or
    // never answered it. Nothing more is sent into that dialog: not even our answers that wait for their ACKs.
    m_Calls.EndTransactions(*call);
    // Ends the life of `call`, so its transactions are ended before this and the report uses the
    // parameter.
    m_Calls.Remove(callId);
    m_Calls.ReportStatus(callId, CallStatusCode::Ended);
}

void OutgoingCalls::OnProgress(const results::InviteProgress& progress) {
    Call* call = m_Calls.FindByTransactionId(progress.id);
    if (!call) return;
    // A response without a body keeps the media read earlier: a 183 with SDP followed by a bare
    // 200 reports the 183's media as the answer.
    if (!Trimmed(progress.text).empty()) m_Calls.ParseSDP(progress.text, *call);

    if (progress.code == sip_status::kRinging) {
        m_Calls.ReportStatus(call->callId, CallStatusCode::Ringing);
    } else if (progress.code == sip_status::kSessionProgress) {
        m_Calls.ReportStatus(call->callId, CallStatusCode::EarlyAnswer, Describe(*call));
    } else if (progress.code == sip_status::kOk) {
        // From here on EndCall sends a BYE instead of a CANCEL.
        call->state = SipCallState::Answered;
        m_Calls.ReportStatus(call->callId, CallStatusCode::Answered, Describe(*call));
    }
}

void OutgoingCalls::OnRejected(const results::CallRejected& rejection) {
    const Call* call = m_Calls.Find(rejection.callId);
    if (call && !call->IsSession() && (call->audio.MediaValid || call->video.MediaValid)) {
        m_Core.Report(&StackCallback::OnCallBusy, rejection.callId, rejection.code);
    }
}

void OutgoingCalls::OnRedirected(const results::Redirected& redirection) {
    const Call* call = m_Calls.Find(redirection.callId);
    if (!call || call->IsSession() || redirection.target.empty()) return;
    // The report holds copies, so it does not depend on how long `redirection` lives.
    m_Core.Report([callId = redirection.callId, target = redirection.target](StackCallback& engine) {
        engine.OnTransferRequested(callId, target);
    });
}

void OutgoingCalls::OnFailure(const std::string& transactionId) {
    if (const Call* call = m_Calls.FindByTransactionId(transactionId)) {
        // Only reported; the call stays in the table.
        m_Calls.ReportStatus(call->callId, CallStatusCode::RequestFailed);
    }
}

void OutgoingCalls::OnAnsweredAfterCancel(const SipMessage& answer) {
    const auto isBye = [](const Transaction& open) { return open.Method() == SipMethod::Bye; };
    // A repeated 200 finds the BYE still open and does not start another.
    if (!answer.Config().ackToContact || m_Core.transactions.FindByCallId(answer.CallId(), isBye)) return;
    // Built from the answer alone, so the call may be gone already. We sent the INVITE, so the
    // From tag is ours and the To tag is the peer's.
    const SipDialog dialog{.callId = answer.CallId(),
                           .localTag = answer.FromTag(),
                           .remoteTag = answer.ToTag(),
                           .remoteTarget = answer.Contact(),
                           .routeSet = CallerRouteSet(answer.Config(), answer.RouteSet())};
    m_Core.Open<NonInviteClientTransaction>(
        [&](auto& request) { request.SendBye(answer.Config(), answer.ToUser(), dialog, true); });
}

void OutgoingCalls::OnStrayResponse(const SipMessage& response) {
    const bool wantsAck = response.Method() == SipMethod::Invite || response.Method() == SipMethod::Update;
    if (!wantsAck || response.StatusCode() < sip_status::kOk) return;

    const Call* call = m_Calls.FindWithDialog(response.CallId());
    const bool inDialog =
        call && call->dialog->localTag == response.FromTag() && call->dialog->remoteTag == response.ToTag();
    // A 200 with tags other than the dialog's gets no ACK, while a 487, the usual end of a
    // cancelled INVITE, gets one even when the call is gone.
    if (!inDialog && response.StatusCode() != sip_status::kRequestTerminated) return;
    Log(LogModule::Sip, "Sending ACK because not processed. Dialout = %s.",
        response.Config().dialoutActive ? "TRUE" : "FALSE");
    m_Core.Reply(response, response.BuildAck(inDialog ? call->dialog->routeSet : ""));
}

}  // namespace ilumerio::sip_stack
