#pragma once

#include "xSip/stack/documents/P2PNotice.h"
#include "xSip/stack/peers/KeepAlives.h"

namespace ilumerio::sip_stack {

/// The notices between buddies, which carry their relation and presence and keep the SBC's routes to them current.
class PeerSignalling {
public:
    PeerSignalling(StackCore& core, BuddyPresenceMap& presence, KeepAlives& keepAlives)
        : m_Core(core), m_Presence(presence), m_KeepAlives(keepAlives) {}

    void SetOwnPresence(const std::string& presence) { m_OwnPresence = presence; }
    const std::string& OwnPresence() const { return m_OwnPresence; }

    void SendBuddy(const std::string& buddy);
    void SendAccept(const std::string& buddy);
    void SendActive(const std::string& buddy, int replyRounds);
    void SendPresence(const std::string& buddy, const std::string& presence);
    void SendEliminate(const std::string& buddy);

    void ScheduleFlush(const std::string& peer);
    void CancelFlush(const std::string& peer);

    void OnNotice(const results::IncomingP2PInfo& info);

    /// The same notice again: a retransmission, or its copy by another route.
    void OnRepeatedNotice(const results::IncomingP2PInfo& info);
    void OnAnswer(const results::P2PInfoAnswer& answer);
    void OnEliminateEnded(const std::string& buddy);

private:
    SBC* Sbc() const { return m_Core.transport.Sbc(); }
    P2PNoticeBody OwnBody() const;
    const Transaction& Send(const std::string& buddy, const P2PHeader& header, const P2PNoticeBody& body,
                            int replyRounds = 1);

    void UpdateRoute(const P2PHeader& header, const PeerNotice& notice, int replyRounds);

    /// When the notice came by a better route than the known one, takes that and tells the buddy so.
    bool Reconfirm(const PeerNotice& notice, int replyRounds);
    void CancelElimination(const std::string& buddy);
    void Forget(const std::string& buddy);

    StackCore& m_Core;
    BuddyPresenceMap& m_Presence;
    KeepAlives& m_KeepAlives;
    std::string m_OwnPresence{kPresenceOnline};
    std::map<std::string, std::string> m_Eliminations;  ///< The transaction of each unanswered Eliminate, by buddy.

    /// The body last sent and its text: a list of contacts sends every one of them the same Active.
    struct SentBody {
        PeerAction action = PeerAction::Unknown;
        P2PNoticeBody body;
        std::string xml;
    };
    SentBody m_LastBody;
    /// Likewise the header last sent, and its line.
    struct SentHeader {
        P2PHeader header;
        std::string line;
    };
    SentHeader m_LastHeader;
};

}  // namespace ilumerio::sip_stack
