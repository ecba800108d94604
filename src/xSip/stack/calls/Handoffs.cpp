/*
 * Moves calls from one running stack to another, and answers peers that do the same. StateInfo
 * writes the chosen calls and their dialogs as XML; HandoffState reads such text and puts a call
 * in the table, and Handoff or HandoffCollaboration then offers its new media to the peer in the
 * dialog that was read. For a peer's own move, OnUpdate leaves a transaction open while the engine
 * decides, and AcceptUpdate or RejectUpdate finds it again by Call-ID.
 */
#include "xSip/stack/calls/Handoffs.h"

#include "xSip/stack/documents/HandoffDocument.h"
#include "xSip/transaction/NonInviteClientTransaction.h"
#include "xUtil/Log.h"

namespace ilumerio::sip_stack {

// Unknown Call-IDs are skipped. A call without a dialog is still written, but once read back it
// cannot be handed off, because both hand-off methods look for a dialog.
std::string Handoffs::StateInfo(const std::set<std::string>& callIds) const {
    HandoffDocument document;
    for (const std::string& callId : callIds) {
        const Call* call = m_Calls.Find(callId);
        if (!call) continue;
        if (call->dialog) document.dialogs.push_back(*call->dialog);
        document.calls.push_back(*call);
    }
    Log(LogModule::Sip, "SipStack::StateInfo    Generated XML: %s.", document.TextForLog());
    return document.Text();
}

void Handoffs::HandoffState(const std::string& state) {
    const auto document = HandoffDocument::Parse(state, m_Calls.NewSipCall({}, true));
    if (!document || document->calls.empty()) return;
    Log(LogModule::Sip, "SipStack::HandoffState    Processing XML: %s.", document->TextForLog());

    Call call{document->calls.back()};
    for (const SipDialog& dialog : document->dialogs) {
        if (dialog.callId != call.callId) continue;
        call.dialog = dialog;
        // The SBC finds the peer by its name, whatever the request's target.
        call.dialog->remoteTarget = FormatString("sip:%s@%s:%d", m_Core.config.userName,
                                                 m_Core.transport.LocalAddress(), m_Core.transport.LocalPort());
    }
    Log(LogModule::Sip, "SipStack::HandoffState    Received a call with ID: %s. Collab Mode: %d.", call.callId,
        static_cast<int>(call.collab.Mode));
    // A call whose Call-ID is already in use is not added.
    m_Calls.Add(std::move(call));
}

void Handoffs::Handoff(const std::string& callId, const LocalMedia& media, const std::string& conferenceAttributes) {
    Call* call = m_Calls.FindWithDialog(callId);
    if (!call) return;
    // The offer goes into the call first, since the UPDATE is built from the call.
    m_Calls.OfferCall(*call, media, conferenceAttributes);
    SendUpdate(*call);
}

void Handoffs::HandoffCollaboration(const std::string& callId, const LocalMedia& media,
                                    const CollaborationOffer& offer) {
    Call* call = m_Calls.FindWithDialog(callId);
    if (!call) return;
    m_Calls.OfferSession(*call, media, offer);
    SendUpdate(*call);
}

// Needs a call with a dialog, which both callers ensure through FindWithDialog.
void Handoffs::SendUpdate(Call& call) {
    const Transaction& update = m_Core.Open<NonInviteClientTransaction>(
        [&](auto& request) { request.SendUpdate(m_Core.config, call, m_Core.videoFormats, *call.dialog, "Handoff"); });
    // The document does not carry the names, which a BYE may need.
    const DialogInfo parties = update.Message().GetDialogInfo();
    call.dialog->localName = parties.from;
    call.dialog->remoteName = parties.to;
}

void Handoffs::OnAccepted(const std::string& callId, const std::string& sdp) {
    Call* call = m_Calls.Find(callId);
    if (!call) return;
    // Read before the report, so that Describe gives the media that the peer answered with.
    m_Calls.ParseSDP(sdp, *call);
    m_Calls.ReportStatus(callId, CallStatusCode::HandoffAnswered, Describe(*call));
}

void Handoffs::OnFailure(const std::string& callId) {
    if (m_Calls.Find(callId)) m_Calls.ReportStatus(callId, CallStatusCode::RequestFailed);
}

// The refusals go from general to specific: signing out, then an unknown Call-ID, then a known
// Call-ID whose tags do not match the call's dialog.
void Handoffs::OnUpdate(const SipMessage& update) {
    if (m_Core.signingOut) return m_Core.Reply(update, update.BuildResponse(sip_status::kTemporarilyUnavailable));
    Call* call = m_Calls.Find(update.CallId());
    if (!call) return m_Core.Reply(update, update.BuildResponse(sip_status::kNotFound));
    // A hand-off moves the call's media, so it must come from the call's peer.
    if (!m_Calls.FindDialogOf(update)) return m_Core.Reply(update, update.BuildResponse(sip_status::kDoesNotExist));
    // A server's UPDATE only refreshes its session timer.
    if (call->useDialoutConfig) return m_Core.Reply(update, update.BuildEmptyResponse(sip_status::kOk));

    m_Calls.ParseSDP(update.Body(), *call);
    // Opened before the engine is told, because its decision is carried out on this transaction,
    // which PendingUpdate looks up.
    m_Core.Open<NS_Transaction>([&](auto& transaction) { transaction.SendTrying(m_Core.config, update); });
    m_Calls.ReportStatus(call->callId, CallStatusCode::PeerUpdate, Describe(*call));
}

void Handoffs::AcceptUpdate(const std::string& callId, const LocalMedia& media) {
    Log(LogModule::Engine, "SipStack::HandoffSucceeded(%s, %s, %d, %d, %s)", media.first.address, callId,
        media.first.port, media.second.port, media.second.address);
    NS_Transaction* update = PendingUpdate(callId);
    Call* call = m_Calls.Find(callId);
    // The call may have ended while the engine decided; the peer's UPDATE still gets a final
    // answer.
    if (!call) return RejectUpdate(callId);
    if (!update) return;

    if (call->IsSession()) m_Calls.Enable(call->collab, media.first);
    m_Calls.Answer(*call, media);
    update->SendUpdateAccepted(m_Core.config, *call);
}

void Handoffs::RejectUpdate(const std::string& callId) {
    if (NS_Transaction* update = PendingUpdate(callId)) update->SendTemporarilyUnavailable(m_Core.config);
}

// Null once the UPDATE has its final answer, so a second decision of the engine sends nothing. The
// method is checked too, as transactions of this type can carry other requests.
NS_Transaction* Handoffs::PendingUpdate(const std::string& callId) const {
    return m_Core.transactions.FindByCallId<NS_Transaction>(
        callId, [](const Transaction& open) { return open.Method() == SipMethod::Update && !open.IsCompleted(); });
}

}  // namespace ilumerio::sip_stack
