#include "xSip/stack/peers/PeerRequests.h"

#include "xSip/stack/documents/ServerNotices.h"
#include "xSip/transaction/NS_Transaction.h"
#include "xSip/transaction/NonInviteClientTransaction.h"
#include "xUtil/Log.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sip_stack {
namespace {

constexpr std::string_view kLogoutInstance = "logout;instance=";
constexpr std::string_view kRelationDeleted = "deleted;id=";
constexpr std::chrono::seconds kAddPartyTimeout{10};

std::string AddPartyTimer(const std::string& requestName) {
    return "ADDPARTY." + requestName;
}

}  // namespace

void PeerRequests::SendOptions(const std::string& target, const std::string& notice) {
    Log(LogModule::Sip, "SipStack::Options -- sending signedout to %s.", target);
    m_Core.Open<NonInviteClientTransaction>([&](auto& request) { request.SendOptions(m_Core.config, target, notice); });
}

void PeerRequests::SendInfo(const std::string& user, const std::string& headerLines) {
    m_Core.Open<NonInviteClientTransaction>([&](auto& request) { request.SendInfo(m_Core.config, user, headerLines); });
}

void PeerRequests::OnOptions(const SipMessage& request) {
    const std::string& notice = request.ContentType();
    const std::string sender = request.GetFromUser();
    const bool fromServer = PathOf(request.Config()) == SipPath::Dialout;
    const bool fromOwnUser = !fromServer && sender == m_Core.config.userName;

    if (notice.starts_with(kLogoutInstance) && fromOwnUser) return OnLogoutInstance(request);

    // First, because a buddy that has signed out has no route.
    Accept(request);
    if (notice == "logout") {
        if ((fromServer || fromOwnUser) && !m_Core.signingOut) m_Core.Report(&StackCallback::OnLoggedOut);
    } else if (notice == "signedout") {
        OnSignedOut(sender);
    } else if (notice == "keepalive") {
        // The buddy's question stands for the answer to ours.
        m_KeepAlives.Restart(sender);
        m_KeepAlives.Withdraw(sender);
    }
}

void PeerRequests::OnSignedOut(const std::string& buddy) {
    m_Presence.SetOffline(buddy);
    if (!m_Core.signingOut) m_Core.Report(&StackCallback::OnPresence, buddy, std::string(kPresenceOffline));
    if (SBC* sbc = m_Core.transport.Sbc()) sbc->ResetPeer(buddy);
    m_KeepAlives.Stop(buddy);
}

void PeerRequests::OnLogoutInstance(const SipMessage& request) {
    const SBC* sbc = m_Core.transport.Sbc();
    const auto [instance, parameters] = SplitAtFirst(request.ContentType().substr(kLogoutInstance.size()), ",");
    const std::string ownInstance = sbc ? sbc->Instance() : "";
    // The parameters hold key material.
    Log(LogModule::Sip, "Received Options Logout-Instance. Instance = %s. SBC instance = %s.", instance, ownInstance);
    if (!sbc || instance != ownInstance) return Accept(request);

    m_Core.Ask(&StackCallback::AllowLogoutInstance, [this, request, parameters = parameters](bool allowed) {
        if (allowed) return Sweep(request, parameters);
        Log(LogModule::Sip, "Sweeping not allowed. Logging out.");
        m_Core.Report(&StackCallback::OnLoggedOut);
    });
}

/// From here on the other instance is our only peer.
void PeerRequests::Sweep(const SipMessage& request, const std::string& parameters) {
    enum Field { User, KeyMaterial, PrivateAddress, PrivatePort, PublicAddress, PublicPort, NatType, Count };
    auto fields = Split(Base64Decode(TextAfter(parameters, "params=")), '|');
    fields.resize(Count);
    Log(LogModule::Sip, "Sweeping allowed. Removing/Adding peer. uname: %s. Private: %s:%s. Public: %s:%s.",
        fields[User], fields[PrivateAddress], fields[PrivatePort], fields[PublicAddress], fields[PublicPort]);
    if (SBC* sbc = m_Core.transport.Sbc()) {
        sbc->RemoveAllPeers();
        sbc->AddPeer(fields[User], fields[KeyMaterial],
                     {fields[PrivateAddress], ToInt(fields[PrivatePort]), fields[PublicAddress],
                      ToInt(fields[PublicPort]), ToInt(fields[NatType])});
    }

    Log(LogModule::Sip, "Sweeping session.");
    m_Core.Report(&StackCallback::OnSweeping);
    m_Core.Open<NS_Transaction>([&](auto& transaction) { transaction.SendTrying(request.Config(), request); });
    Accept(request);
}

void PeerRequests::OnInfo(const SipMessage& request) {
    if (!m_Core.config.p2pMode) {
        OnDtmf(request.ContentType(), request.Body());
        return Accept(request);
    }
    if (m_Core.signingOut) return Accept(request);

    const P2PHeaders headers = request.GetP2PHeaders();
    if (headers.subscription.starts_with(kRelationDeleted)) {
        // A user can end only its own relation with us.
        if (const std::string buddy = request.GetFromUser();
            buddy == headers.subscription.substr(kRelationDeleted.size())) {
            m_Core.Report(&StackCallback::OnBuddyRemoved, buddy);
            m_Presence.Remove(buddy);
        }
        if (headers.p2p.empty()) Accept(request);
    }

    if (Contains(headers.p2p, "action=AddParty")) {
        OnAddParty(request);
    } else if (!headers.p2p.empty()) {
        m_Core.Open<NS_Transaction>([&](auto& transaction) { transaction.OnInfoRequest(request.Config(), request); });
    }
}

void PeerRequests::OnDtmf(const std::string& contentType, const std::string& body) {
    if (const auto dtmf = ReadDtmf(contentType, body))
        m_Core.Report(&StackCallback::OnDtmf, dtmf->digit, dtmf->durationMs);
}

void PeerRequests::OnAddParty(const SipMessage& request) {
    const auto& waiting =
        m_Core.Open<NS_Transaction>([&](auto& transaction) { transaction.SendTrying(request.Config(), request); });
    const std::string name = request.CallId() + "." + waiting.Id();
    m_Core.Report(&StackCallback::OnPendingRequestNamed, request.GetFromUser(), name);
    m_Core.timers.Start(AddPartyTimer(name), kAddPartyTimeout, [this, name] {
        AnswerPendingRequest(name, false);
        m_Core.Report(&StackCallback::OnPendingRequestNamed, "", "");
    });
}

void PeerRequests::AnswerPendingRequest(const std::string& requestName, bool accept) {
    m_Core.timers.Stop(AddPartyTimer(requestName));
    // A Call-ID may hold dots; a transaction id does not.
    auto* transaction = m_Core.transactions.Find<NS_Transaction>(TextAfterLast(requestName, '.'));
    if (!transaction || transaction->IsCompleted()) return;
    const SipStackConfig& account = m_Core.Account(transaction->Message().Config().dialoutActive);
    accept ? transaction->SendOk(account) : transaction->SendTemporarilyUnavailable(account);
}

}  // namespace ilumerio::sip_stack
