#pragma once

#include <list>

#include "xSip/stack/core/StackCore.h"

namespace ilumerio::sip_stack {

/// Our subscriptions on the dial-out server (RFC 3265), one for each user and event package. Nothing is sent while the
/// account has presence switched off.
class Subscriptions {
public:
    explicit Subscriptions(StackCore& core) : m_Core(core) {}

    void Subscribe(const std::string& target, const std::string& event);
    void UnsubscribePresence(const std::string& target);
    void SubscribeOwnWatchers();

    // Logging out.
    void UnsubscribeOwnWatchers();
    void EndBuddySubscriptions();

    /// Those that the server has confirmed and that are not being ended.
    size_t CountPending() const;

    // These two return false for a Call-ID that is no subscription's.
    bool OnChallenge(const results::Challenge& challenge);
    bool OnAccepted(const results::SubscribeAccepted& answer);
    void OnFailure(const SipSubscription& request, int code);

    /// Applies the Subscription-State. False when the NOTIFY belongs to no subscription.
    bool OnNotify(const SipMessage& notify, const SubscriptionInfo& info);
    bool OnNotifyWhileSigningOut(const SipMessage& notify, const SubscriptionInfo& info);

private:
    struct Record : SipSubscription {
        int challenges = 0;  ///< In a row.
    };

    Record* Find(const std::string& target, const std::string& event);
    Record* FindByCallId(const std::string& callId);
    const std::string& OwnIdentity() const;

    void SendSubscribe(int32_t expiry, const std::string& target, const std::string& event);
    void Send(const Record& record);
    void RefreshAfter(const Record& record, std::chrono::seconds delay);
    void OnTerminated(Record& record, const std::string& stateLine);
    bool HasOpenRequest(const Record& record) const;
    void CancelRequests(const Record& record);
    void Remove(const Record& record);

    StackCore& m_Core;
    std::list<Record> m_Records;
};

}  // namespace ilumerio::sip_stack
