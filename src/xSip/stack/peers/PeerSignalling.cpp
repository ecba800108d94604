#include "xSip/stack/peers/PeerSignalling.h"

#include "xSip/transaction/NS_Transaction.h"
#include "xSip/transaction/NonInviteClientTransaction.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio::sip_stack {
namespace {

constexpr std::chrono::seconds kFlushDelay{2};

/// Leaves time for our answer to the Eliminate, which needs the route.
constexpr std::chrono::seconds kRemovalDelay{4};

std::string FlushTimer(const std::string& peer) {
    return "FLUSHPEER|" + peer;
}

std::string RemovalTimer(const std::string& peer) {
    return "RMPEER." + peer;
}

PeerNotice NoticeOf(const results::IncomingP2PInfo& info, const P2PHeader& header, const P2PNoticeBody& body) {
    return {.buddy = info.fromUser,
            .key = body.key,
            .source = Endpoint::From(info.sourceAddress, info.sourcePort),
            .via = header.ViaValue(),
            .network = {body.privateAddress, ToInt(body.privatePort), body.publicAddress, ToInt(body.publicPort),
                        ToInt(body.nat)},
            .desktop = body.desktop};
}

}  // namespace

void PeerSignalling::SendBuddy(const std::string& buddy) {
    CancelElimination(buddy);
    Forget(buddy);
    Send(buddy, {PeerAction::Buddy}, OwnBody());
}

void PeerSignalling::SendAccept(const std::string& buddy) {
    CancelElimination(buddy);
    Send(buddy, {PeerAction::Accept}, OwnBody());
}

void PeerSignalling::SendActive(const std::string& buddy, int replyRounds) {
    Send(buddy, {PeerAction::Active}, OwnBody(), replyRounds);
}

void PeerSignalling::SendPresence(const std::string& buddy, const std::string& presence) {
    Send(buddy, {PeerAction::Presence}, {.presence = presence.empty() ? m_OwnPresence : presence});
}

void PeerSignalling::SendEliminate(const std::string& buddy) {
    m_Eliminations.try_emplace(buddy, Send(buddy, {PeerAction::Eliminate}, {}).Id());
    Forget(buddy);
    m_KeepAlives.Withdraw(buddy);
}

void PeerSignalling::ScheduleFlush(const std::string& peer) {
    m_Core.timers.Start(FlushTimer(peer), kFlushDelay, [this, peer] {
        if (Sbc()) Sbc()->ResetPeer(peer);
        Forget(peer);
    });
}

void PeerSignalling::CancelFlush(const std::string& peer) {
    m_Core.timers.Stop(FlushTimer(peer));
}

void PeerSignalling::OnNotice(const results::IncomingP2PInfo& info) {
    const auto body = P2PNoticeBody::Parse(info.body);
    if (!body) return m_Core.transactions.Remove(info.transactionId);
    const std::string& buddy = info.fromUser;
    const P2PHeader header = P2PHeader::Parse(info.p2p);
    Log(LogModule::Sip, "Handling P2PInfo Message: From [%s]\n\n", buddy);

    if (Sbc()) UpdateRoute(header, NoticeOf(info, header, *body), info.maxForwards);
    if (!body->presence.empty() && m_Presence.Set(buddy, body->presence)) {
        m_Core.Report(&StackCallback::OnPresence, buddy, body->presence);
    }

    // The answer is the notice with our presence in the place of the buddy's.
    if (auto* transaction = m_Core.transactions.Find<NS_Transaction>(info.transactionId)) {
        transaction->SendP2PInfoResponse(
            m_Core.config, XmlEscape(m_OwnPresence), XmlEscape(body->presence),
            header.action == PeerAction::Presence ? sip_status::kAccepted : sip_status::kOk);
    }

    switch (header.action) {
    case PeerAction::Active:
        if (info.maxForwards >= 1) SendActive(buddy, info.maxForwards - 1);
        break;
    case PeerAction::Buddy:
        m_Core.Report(&StackCallback::OnWatcher, buddy, "subscribe", "pending", body->key);
        break;
    case PeerAction::Accept:
        m_Core.Report(&StackCallback::OnBuddyAccepted, buddy);
        if (info.maxForwards >= 1) SendActive(buddy, 1);
        break;
    case PeerAction::Eliminate:
        m_Core.timers.Restart(RemovalTimer(buddy), kRemovalDelay, [this, buddy] {
            if (Sbc()) Sbc()->RemovePeer(buddy);
        });
        Forget(buddy);
        m_KeepAlives.Withdraw(buddy);
        m_Core.Report(&StackCallback::OnBuddyRemoved, buddy);
        break;
    case PeerAction::Presence:
    case PeerAction::Unknown:
        break;
    }
}

void PeerSignalling::UpdateRoute(const P2PHeader& header, const PeerNotice& notice, int replyRounds) {
    if (header.reconfirm && replyRounds > 0) {
        PeerNotice plain = notice;
        plain.via = header.via;
        Reconfirm(plain, 0);
    }

    if (header.action == PeerAction::Active) {
        Sbc()->UpdatePeerRelay(notice);
        m_KeepAlives.Restart(notice.buddy);
    } else if (header.action == PeerAction::Buddy || header.action == PeerAction::Accept) {
        CancelElimination(notice.buddy);
        Sbc()->AddPeer(notice.buddy, notice.key, notice.network);
        Sbc()->UpdatePeer(notice, header.action == PeerAction::Accept);
        Sbc()->SetPeerPrivateAddress(notice.buddy, notice.network.privateAddress, notice.network.privatePort);
    }
}

bool PeerSignalling::Reconfirm(const PeerNotice& notice, int replyRounds) {
    if (!Sbc()->CorrelatePeer(notice)) return false;
    m_KeepAlives.Restart(notice.buddy);
    Send(notice.buddy, {.action = PeerAction::Active, .via = notice.via, .reconfirm = true}, OwnBody(), replyRounds);
    return true;
}

void PeerSignalling::OnRepeatedNotice(const results::IncomingP2PInfo& info) {
    const P2PHeader header = P2PHeader::Parse(info.p2p);
    const auto body = P2PNoticeBody::Parse(info.body);
    if (!body || !Sbc()) return;
    if (header.action == PeerAction::Active && Reconfirm(NoticeOf(info, header, *body), 1)) return;

    const auto* transaction = m_Core.transactions.Find<NS_Transaction>(info.transactionId);
    if (!transaction || !transaction->LastAnswer()) return;
    const SipMessage& answer = *transaction->LastAnswer();

    // An answer names the route of the first copy, and the buddy takes that route for good: an Active's is repeated
    // only while it is still our route. Left unanswered, any other notice would outlive its transaction and count
    // again.
    const std::string answeredVia = P2PHeader::Parse(answer.GetP2PHeaders().p2p).via;
    const auto route = Sbc()->GetNatDetermination(info.fromUser);
    const bool repeat = header.action == PeerAction::Active
                            ? route && route->visibility != Route::None && route->visibility == RouteOf(answeredVia)
                            : header.via == answeredVia;
    if (repeat) m_Core.transport.Send(SipPath::Main, answer.Text());
}

void PeerSignalling::OnAnswer(const results::P2PInfoAnswer& answer) {
    if (!Sbc()) return;
    const std::string& buddy = answer.toUser;
    if (m_Presence.IsOffline(buddy)) Sbc()->ResetPeer(buddy);

    const P2PHeader header = P2PHeader::Parse(answer.p2p);
    const PeerNotice notice{
        .buddy = buddy, .source = Endpoint::From(answer.sourceAddress, answer.sourcePort), .via = header.via};
    if (header.action == PeerAction::Buddy) Sbc()->UpdatePeer(notice, false);
    if (header.action != PeerAction::Active) return;

    Sbc()->UpdatePeer(notice, true);
    m_KeepAlives.Restart(buddy);
    const std::string presence = Trimmed(answer.body).empty()
                                     ? std::string(kPresenceOnline)
                                     : P2PNoticeBody::Parse(answer.body).value_or(P2PNoticeBody{}).presence;
    if (presence.empty()) return;
    m_Presence.Set(buddy, presence);
    m_Core.Report(&StackCallback::OnPresence, buddy, presence);
}

void PeerSignalling::OnEliminateEnded(const std::string& buddy) {
    if (m_Eliminations.erase(buddy) && Sbc()) Sbc()->RemovePeer(buddy);
}

P2PNoticeBody PeerSignalling::OwnBody() const {
    if (!Sbc()) return {.presence = m_OwnPresence};
    const PeerNetwork& own = Sbc()->Own();
    return {.presence = m_OwnPresence,
            .publicAddress = own.publicAddress,
            .publicPort = std::to_string(own.publicPort),
            .privateAddress = own.privateAddress,
            .privatePort = std::to_string(own.privatePort),
            .nat = std::to_string(own.natType),
            .key = Sbc()->Encryption(),
            .desktop = Sbc()->IsDesktop()};
}

const Transaction& PeerSignalling::Send(const std::string& buddy, const P2PHeader& header, const P2PNoticeBody& body,
                                        int replyRounds) {
    if (header.action != m_LastBody.action || body != m_LastBody.body)
        m_LastBody = {.action = header.action, .body = body, .xml = body.Xml(header.action)};
    if (m_LastHeader.line.empty() || header != m_LastHeader.header)
        m_LastHeader = {.header = header, .line = header.Line()};
    return m_Core.Open<NonInviteClientTransaction>([&](auto& request) {
        request.SendP2PInfo(m_Core.config, buddy, m_LastHeader.line, m_LastBody.xml, replyRounds);
    });
}

void PeerSignalling::CancelElimination(const std::string& buddy) {
    m_Core.timers.Stop(RemovalTimer(buddy));
    if (const auto entry = m_Eliminations.extract(buddy)) m_Core.transactions.Remove(entry.mapped());
}

void PeerSignalling::Forget(const std::string& buddy) {
    m_Presence.Remove(buddy);
    m_KeepAlives.Stop(buddy);
}

}  // namespace ilumerio::sip_stack
