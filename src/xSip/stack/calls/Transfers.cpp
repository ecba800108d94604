/*
 * Carries out both sides of a call transfer on dialogs looked up in the registry. One side sends
 * the REFER and turns its result into a status. The other lets the engine decide on a received
 * REFER, then links the new call to the one that asked for it, and that link leads progress back
 * until a 200 ends the asking call.
 */
#include "xSip/stack/calls/Transfers.h"

#include "xSip/transaction/NS_Transaction.h"
#include "xSip/transaction/NonInviteClientTransaction.h"
#include "xUtil/Log.h"

namespace ilumerio::sip_stack {

// True means only that the REFER was handed to a transaction; whether the peer takes it comes
// later through `OnReferResult`.
bool Transfers::Refer(const std::string& callId, const std::string& target) {
    const Call* call = m_Calls.FindWithDialog(callId);
    if (!call) return false;
    m_Core.Open<NonInviteClientTransaction>(
        [&](auto& request) { request.SendRefer(m_Core.config, call->remoteParty, target, *call->dialog); });
    return true;
}

void Transfers::OnReferResult(const results::ReferResult& result) {
    m_Calls.ReportStatus(result.callId,
                         result.accepted ? CallStatusCode::TransferAccepted : CallStatusCode::TransferRefused);
}

void Transfers::OnRefer(const SipMessage& refer) {
    // Holds its own copy of the message, because `Ask` runs it in a later turn.
    const auto answer = [this, refer](bool accepted) {
        if (!accepted) return m_Core.Reply(refer, refer.BuildResponse(sip_status::kBadRequest));
        m_Core.Open<NS_Transaction>([&](auto& transaction) { transaction.SendAccepted(refer.Config(), refer); });
    };
    if (!m_Calls.FindDialogOf(refer)) return answer(false);
    m_Core.Ask([callId = refer.CallId(), target = refer.GetReferTo()](
                   StackCallback& engine) { return engine.OnTransferRequested(callId, target); },
               answer);
}

void Transfers::SetReferringCall(const std::string& callId, const std::string& referringCallId) {
    if (Call* call = m_Calls.Find(callId)) call->referringCallId = referringCallId;
}

void Transfers::NotifyRefer(const results::ReferProgress& progress) {
    Log(LogModule::Sip, "NotifyRefer CallId[%s] -- %d", progress.callId, progress.code);
    Call* call = m_Calls.Find(progress.callId);
    if (!call || call->referringCallId.empty()) return;
    const Call* transferor = m_Calls.FindWithDialog(call->referringCallId);
    if (!transferor) return;

    // Peers expect the tags in the order of the call's first INVITE.
    SipDialog dialog = *transferor->dialog;
    // The tags are swapped in a copy, so the registry's dialog keeps its own order.
    if (!transferor->outgoing) std::swap(dialog.localTag, dialog.remoteTag);
    m_Core.Open<NonInviteClientTransaction>([&](auto& request) {
        request.SendReferNotify(m_Calls.AccountOf(*transferor), transferor->remoteParty, dialog, progress.code);
    });

    // A 180, say, leaves the link in place, so that the final answer is still passed on.
    if (progress.code != sip_status::kOk) return;
    call->referringCallId.clear();
    m_Calls.Remove(dialog.callId);
    m_Calls.ReportStatus(dialog.callId, CallStatusCode::Ended);
}

}  // namespace ilumerio::sip_stack
