#include "xSip/stack/calls/IncomingCalls.h"

#include "xSip/message/SharedLines.h"
#include "xSip/transaction/NS_Transaction.h"
#include "xSip/transaction/NonInviteClientTransaction.h"
#include "xUtil/Log.h"

namespace ilumerio::sip_stack {
namespace {

/// What the engine is told of a new call.
SessionDescription OfferOf(const Call& call, std::string mediaKey) {
    SessionDescription offer = Describe(call);
    offer.MediaKey = std::move(mediaKey);
    offer.FromServer = call.useDialoutConfig;
    return offer;
}

}  // namespace

void IncomingCalls::OnInvite(SipMessage&& invite) {
    // A re-INVITE that crossed our BYE must not ring as a new call.
    if (!invite.ToTag().empty()) return m_Core.Reply(invite, invite.BuildEmptyResponse(sip_status::kDoesNotExist));
    m_Core.Open<InviteServerTransaction>([&](auto& transaction) { transaction.ReceiveInvite(std::move(invite)); });
}

void IncomingCalls::OnOffer(results::IncomingInvite&& invite) {
    auto* transaction = m_Core.transactions.Find<InviteServerTransaction>(invite.transactionId);
    if (!transaction) return;

    const SipMessage& request = transaction->Message();
    bool usable = false;
    Call call = m_Calls.NewIncomingCall(invite.fromUser, request.Config().dialoutActive, request.Body(), usable);
    call.callId = invite.callId;
    call.transactionId = std::move(invite.transactionId);
    const SipStackConfig& account = m_Calls.AccountOf(call);
    if (!usable) return transaction->SendUnsupportedMediaType(account);

    // The engine may want to answer a plain call with a tone of its own.
    const bool plainAudio = !call.video.MediaValid && !call.IsSession() && !call.audioConference;
    // In the INVITE's turn, which its result ends: the INVITE's settings are those of `account`.
    if (!plainAudio || !account.suppressRinging) transaction->SendRinging();

    // The result is ours to take apart: its texts move into the dialog and the offer.
    call.dialog = {.callId = invite.callId,
                   .localTag = std::move(invite.toTag),
                   .remoteTag = std::move(invite.fromTag),
                   .localName = transaction->Parties().to,
                   .remoteName = transaction->Parties().from,
                   .remoteTarget = std::move(invite.contact),
                   .routeSet = std::move(invite.routeSet)};
    // Made where the report keeps it, which hands it over whole: a description is large, and each move of it costs
    // about as much as reading a header.
    auto report = [callId = invite.callId, offer = OfferOf(call, std::move(invite.encryptionKey))](
                      StackCallback& callback) mutable { callback.OnCallArrived(callId, std::move(offer)); };
    if (Call* added = m_Calls.Add(std::move(call))) {
        added->noAnswer = m_Core.timers.Start(std::chrono::seconds(m_Core.config.noAnswerTimeout),
                                              [this, callId = std::move(invite.callId)] {
                                                  Log(LogModule::Sip, "Timer Fired [TMRNA.%s]", callId);
                                                  EndCall(callId);
                                                  m_Calls.ReportStatus(callId, CallStatusCode::NoAnswer);
                                              });
    }
    m_Core.Report(std::move(report));
}

void IncomingCalls::Ok(const std::string& callId, const LocalMedia& media) {
    Log(LogModule::Engine, "SipStack::Ok -- Audio ip/port is %s:%d", media.first.address, media.first.port);
    Call* call = m_Calls.Find(callId);
    InviteServerTransaction* transaction = Unanswered(call);
    if (!transaction) return;

    m_Calls.Answer(*call, media);
    if (m_Calls.MakeKeys(*call)) {
        m_Core.Report(&StackCallback::OnCallKeys, callId, call->audio.LocalCrypto, call->video.LocalCrypto);
    }
    // Through the dial-out account a call may begin on hold (RFC 3264 6.1): the answer takes the direction asked, and
    // the engine hears that the far end wants none of our media yet.
    // Between peers the answer always sends and receives, and the offer's direction is not read.
    const MediaDirection offered =
        call->useDialoutConfig ? AudioDirectionOf(transaction->Message().Body()) : MediaDirection::SendReceive;
    const MediaDirection direction = call->useDialoutConfig ? AnswerTo(offered) : MediaDirection::SendReceive;
    transaction->SendOk(m_Calls.AccountOf(*call), *call, call->dialog->routeSet, direction);
    // Stopped once the answer has left, which it need not wait for: no timer fires within this turn.
    m_Core.timers.Stop(std::exchange(call->noAnswer, {}));
    call->state = SipCallState::Answered;
    if (call->useDialoutConfig) m_Calls.NotePeerReceives(*call, Receives(offered));
}

bool IncomingCalls::SessionProgress(const std::string& callId, const LocalMedia& media) {
    Call* call = m_Calls.Find(callId);
    InviteServerTransaction* transaction = Unanswered(call);
    if (!transaction) return false;

    m_Calls.Answer(*call, call->IsSession() ? LocalMedia{.first = media.first} : media);
    m_Calls.MakeKeys(*call);
    transaction->SendSessionProgress(m_Calls.AccountOf(*call), *call, m_Core.videoFormats);
    return true;
}

void IncomingCalls::Redirect(const std::string& callId, const std::string& target) {
    const Call* call = m_Calls.Find(callId);
    if (auto* transaction = Unanswered(call)) transaction->SendRedirect(m_Calls.AccountOf(*call), target);
    m_Calls.Remove(callId);
}

void IncomingCalls::EndCall(const std::string& callId) {
    const Call* call = m_Calls.Find(callId);
    if (!call) return;
    const SipStackConfig& account = m_Calls.AccountOf(*call);
    auto* ourInvite = m_Core.transactions.Find<InviteClientTransaction>(call->transactionId);

    if (ourInvite && call->state == SipCallState::Unanswered) {
        ourInvite->SendCancel(account, *call);
    } else if (auto* theirInvite = Unanswered(call)) {
        // The refusal is the call's only answer, and is repeated until its ACK as any other final answer.
        theirInvite->SendTemporarilyUnavailable(account, call->IsSession() ? CollaborationHeader(account, *call) : "");
        return m_Calls.Remove(callId);
    } else if (call->dialog && account.ackToContact) {
        m_Core.Open<NonInviteClientTransaction>(
            [&](auto& request) { request.SendBye(account, call->remoteParty, *call->dialog, call->outgoing); });
    }
    m_Calls.StopAnswering(callId);
    m_Calls.Remove(callId);
}

void IncomingCalls::OnAbandoned(const std::string& transactionId) {
    const Call* call = m_Calls.FindByTransactionId(transactionId);
    if (!call) return;
    m_Calls.ReportStatus(call->callId, CallStatusCode::Ended);
    m_Calls.Remove(call->callId);
}

void IncomingCalls::OnUnconfirmed(const std::string& transactionId, const std::string& dialogCallId) {
    // The answer to the first INVITE, or to a re-INVITE of the call, which has a transaction of its own.
    const Call* call = m_Calls.FindByTransactionId(transactionId);
    if (!call) call = m_Calls.FindWithDialog(dialogCallId);
    if (!call) return;
    const std::string callId = call->callId;
    EndCall(callId);
    m_Calls.ReportStatus(callId, CallStatusCode::Unconfirmed);
}

void IncomingCalls::OnAck(const SipMessage& ack) {
    const Transaction* answered = m_Core.transactions.FindByCallId(ack.CallId(), [&](const Transaction& open) {
        const bool repeatsAnswer = dynamic_cast<const InviteServerTransaction*>(&open) ||
                                   (dynamic_cast<const NS_Transaction*>(&open) && open.Method() == SipMethod::Update);
        const SipMessage& request = open.Message();
        return repeatsAnswer && open.IsCompleted() && request.FromTag() == ack.FromTag() &&
               request.ToTag() == ack.ToTag() && request.CSeq() == ack.CSeq();
    });
    if (!answered) return;
    const auto* invite = dynamic_cast<const InviteServerTransaction*>(answered);
    if (invite && invite->IsAccepted()) m_Core.acceptedInvites.Add(invite->Message(), invite->AbsorbsUntil());
    m_Core.transactions.Remove(answered->Id());
}

void IncomingCalls::OnBye(const SipMessage& bye) {
    const Call* call = m_Calls.FindDialogOf(bye);
    m_Core.Reply(bye, bye.BuildResponse(call ? sip_status::kOk : sip_status::kDoesNotExist));
    if (!call) return;

    // The INVITE's transaction, if it is still there, would wait for an answer or an ACK that will not come.
    m_Calls.EndTransactions(*call);
    m_Calls.Remove(bye.CallId());
    m_Calls.ReportStatus(bye.CallId(), CallStatusCode::Ended);
}

InviteServerTransaction* IncomingCalls::Unanswered(const Call* call) const {
    if (!call || call->state != SipCallState::Unanswered) return nullptr;
    return m_Core.transactions.Find<InviteServerTransaction>(call->transactionId);
}

}  // namespace ilumerio::sip_stack
