#include "xSip/stack/UserAgent.h"

#include "xSip/transaction/InviteClientTransaction.h"
#include "xSip/transaction/InviteServerTransaction.h"
#include "xSip/transaction/NS_Transaction.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sip_stack {
namespace {

/// A flood costs lost messages, which their senders repeat, and not memory.
constexpr size_t kMaxWaitingTexts = 10'000;

}  // namespace

void UserAgent::OnText(ReceivedText received) {
    if (Trimmed(received.text).empty() || m_WaitingTexts >= kMaxWaitingTexts) return;
    ++m_WaitingTexts;
    // A buddy's keep-alive does not wait, so that we never seem offline for being busy.
    const bool urgent = received.text.starts_with("OPTIONS sip:");
    core.Post(
        [this, received = std::move(received)]() mutable {
            --m_WaitingTexts;
            HandleSIPMessage(std::move(received));
        },
        urgent);
}

void UserAgent::OnAlarm() {
    core.Post([this] { core.timers.RunDue(); }, true);
}

void UserAgent::OnConnect(bool ok) {
    core.Post([this, ok] { registration.OnConnect(ok); });
}

void UserAgent::OnSocketError(SocketErrorCode code, SipPath path) {
    core.Post([this, code, path] { registration.OnSocketError(code, path); }, true);
}

void UserAgent::HandleSIPMessage(ReceivedText received) {
    // The message's account decides the way of every answer.
    const bool dialout = received.path == SipPath::Dialout;
    SipMessage message(core.Account(dialout), std::move(received.text), received.source.AddressText(),
                       received.source.port);
    core.receivedSettings[dialout ? 1 : 0] = message.SharedConfig();
    message.Parse();
    Log(LogModule::Sip, "SipStack::HandleSIPMessage(%d) for call ID %s. ", static_cast<int>(message.Method()),
        message.CallId());
    if (message.IsRequest() ? screen.Refuses(message) : RequestScreen::Drops(message)) return;

    if (Transaction* transaction = core.transactions.Match(message)) return HandleInTransaction(*transaction, message);
    Log(LogModule::Sip, "SipStack::HandleSIPMessage   Transaction not found.");
    switch (core.acceptedInvites.CopyOf(message)) {
    case AcceptedInvites::Copy::Repeat:
        return;
    case AcceptedInvites::Copy::Merged:
        return RefuseMerged(message);
    case AcceptedInvites::Copy::None:
        break;
    }
    if (message.IsRequest() && RefusesMerged(message)) return;
    message.IsRequest() ? HandleRequest(std::move(message)) : outgoing.OnStrayResponse(message);
}

void UserAgent::HandleInTransaction(Transaction& transaction, const SipMessage& message) {
    const bool ok = !message.IsRequest() && message.StatusCode() == sip_status::kOk;
    if (ok && message.Method() == SipMethod::Register) registration.OnRegisterOk(message);
    Log(LogModule::Sip, "Found Matching Transaction Callid=%s", message.CallId());
    transaction.OnMessage(message);
    if (!ok || message.Method() != SipMethod::Invite || transaction.Method() != SipMethod::Cancel) return;
    // Only a call that we gave up is hung up; a change of the call that was accepted as we cancelled it is done.
    const auto* invite = dynamic_cast<const InviteClientTransaction*>(&transaction);
    if (invite && invite->Change() == InviteChange::None) outgoing.OnAnsweredAfterCancel(message);
}

/// A request that a forking proxy has brought again by another path (RFC 3261 8.2.2.2): the same From tag, Call-ID and
/// CSeq as one whose transaction is still open, under another branch. Only the first copy is served; taken twice, it
/// would ring twice or show a message twice.
bool UserAgent::RefusesMerged(const SipMessage& request) {
    if (!request.ToTag().empty()) return false;
    const auto servesIt = [&](const Transaction& open) {
        const bool served =
            dynamic_cast<const InviteServerTransaction*>(&open) || dynamic_cast<const NS_Transaction*>(&open);
        const SipMessage& first = open.Message();
        return served && !open.IsTerminated() && open.Method() == request.Method() && first.CSeq() == request.CSeq() &&
               first.FromTag() == request.FromTag();
    };
    if (!core.transactions.FindByCallId(request.CallId(), servesIt)) return false;
    RefuseMerged(request);
    return true;
}

/// Also once an accepted INVITE's transaction has gone, while its copies are absorbed: else one that a fork brought
/// late would ring as a new call, or be taken for a change of the call.
void UserAgent::RefuseMerged(const SipMessage& request) {
    Log(LogModule::Sip, "SipStack::HandleSIPMessage   Merged request, refused with %d.", sip_status::kLoopDetected);
    std::string refusal = request.BuildRefusal({sip_status::kLoopDetected});
    // A final answer to an INVITE is repeated until its ACK.
    if (request.Method() != SipMethod::Invite) {
        core.Reply(request, refusal);
    } else {
        core.Open<InviteServerTransaction>([&](auto& refuser) { refuser.RepeatAnswer(request, std::move(refusal)); });
    }
}

void UserAgent::HandleRequest(SipMessage&& request) {
    const auto refuseToServer = [&](int code) {
        if (PathOf(request.Config()) == SipPath::Dialout) core.Reply(request, request.BuildEmptyResponse(code));
    };
    switch (request.Method()) {
    case SipMethod::Invite:
        return HandleInvite(std::move(request));
    case SipMethod::Ack:
        return incoming.OnAck(request);
    case SipMethod::Bye:
        return incoming.OnBye(request);
    case SipMethod::Refer:
        return transfers.OnRefer(request);
    case SipMethod::Update:
        return handoffs.OnUpdate(request);
    case SipMethod::Notify:
        return notifications.OnNotify(request);
    case SipMethod::Message:
        return messaging.OnRequest(request);
    case SipMethod::Options:
        return requests.OnOptions(request);
    case SipMethod::Info:
        return requests.OnInfo(request);
    case SipMethod::Cancel:
        return refuseToServer(sip_status::kDoesNotExist);
    case SipMethod::Publish:
        return refuseToServer(sip_status::kMethodNotAllowed);
    case SipMethod::Register:
    case SipMethod::Subscribe:
    case SipMethod::None:
        return;
    }
}

void UserAgent::HandleInvite(SipMessage&& invite) {
    if (core.signingOut) return core.Reply(invite, invite.BuildResponse(sip_status::kTemporarilyUnavailable));
    if (core.dialoutConfig.dialoutActive && Trimmed(invite.Body()).empty()) {
        return core.Reply(invite, invite.BuildResponse(sip_status::kUnsupportedMediaType));
    }
    Call* call = calls.Find(invite.CallId());
    if (!call) return incoming.OnInvite(std::move(invite));
    if (!invite.ToTag().empty() && !calls.FindDialogOf(invite)) {
        return core.Reply(invite, invite.BuildEmptyResponse(sip_status::kDoesNotExist));
    }
    changes.OnReInvite(*call, invite);
}

}  // namespace ilumerio::sip_stack
