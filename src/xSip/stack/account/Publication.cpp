/*
 * Publishes our presence, keeps it alive and withdraws it. Publish starts an attempt, and a
 * challenge repeats it once with credentials. An accepted answer leaves its entity tag in the
 * account and sets the refresh timer, while a refusal or failure either sets the retry timer or
 * settles the matter. Withdrawing is a publish with an expiry of zero.
 */
#include "xSip/stack/account/Publication.h"

#include "xSip/transaction/NonInviteClientTransaction.h"
#include "xUtil/Log.h"

namespace ilumerio::sip_stack {
namespace {

using namespace std::chrono_literals;

constexpr auto kRetryWithLongerExpiry = 500ms;
constexpr auto kRetryAfterLostPublication = 1500ms;
constexpr auto kRetryAfterTimeout = 10min;

const std::string kNoTag = "-1";
const std::string kInitTimer = "PUBLISH.INIT";
const std::string kRefreshTimer = "PUBLISH.REFRESH";

}  // namespace

void Publication::Publish(bool withDocument) {
    if (!m_Account.presenceEnabled) return;
    m_Challenged = false;
    Send(withDocument, {});
}

void Publication::Withdraw() {
    // Comes first, so that no pending retry or refresh publishes again behind the withdrawal.
    StopTimers();
    const auto isPublishing = [](const Transaction& open) {
        return open.Method() == SipMethod::Publish && !open.IsCompleted();
    };
    if (m_Account.publicationAccepted) {
        m_Account.presence.publicationExpiry = 0;
        Publish();
    } else if (m_Core.transactions.FindIf(isPublishing)) {
        // Its answer brings the entity tag that a withdrawal needs (RFC 3903 4.5); without one it would stay.
        m_WithdrawOnAnswer = true;
    } else {
        // No PUBLISH is still open at this point, so this clears away completed ones.
        m_Core.transactions.RemoveIf([](const Transaction& open) { return open.Method() == SipMethod::Publish; });
    }
}

void Publication::OnChallenge(const results::Challenge& challenge) {
    if (std::exchange(m_Challenged, true)) return;
    m_Core.challenges[SipMethod::Publish] = challenge.challenge;
    // Carries the document even when the challenged request was a refresh without it.
    Send(true, challenge.callId);
}

void Publication::OnAnswer(const results::PublishResult& answer) {
    if (!answer.accepted) {
        m_Account.presence.publicationExpiry = answer.expiry;
        return PublishAfter(kRetryWithLongerExpiry);
    }

    // Widened before the multiplication: from 2,147,484 seconds on, the product would not fit in
    // 32 bits.
    Log(LogModule::Sip, "HandlePublishInfo.1: Publish->Timer = %d\n", int64_t{answer.expiry} * 1000);
    m_Account.presence.publicationTag = answer.entityTag.empty() ? kNoTag : answer.entityTag;
    m_Core.timers.Stop(kRefreshTimer);
    // Nothing is left to refresh, as after a withdrawal, so no timer is set.
    if (answer.expiry < 1) {
        m_Account.publicationSettled = true;
        return;
    }
    m_Account.publicationAccepted = true;
    // Needs the tag and `publicationAccepted` set above: Withdraw tests that flag to choose the
    // branch that sends. Returning here also keeps the refresh timer from starting.
    if (std::exchange(m_WithdrawOnAnswer, false)) return Withdraw();
    m_Core.timers.Start(kRefreshTimer, RefreshPeriod(answer.expiry), [this] { Publish(false); });
}

void Publication::OnFailure(int code) {
    // A time-out leaves the entity tag alone; each failure below discards it.
    if (code == sip_status::kRequestTimeout) return PublishAfter(kRetryAfterTimeout);

    m_Account.presence.publicationTag = kNoTag;
    // A failed condition means that the server does not know our tag, so the whole document is
    // published anew unless the matter is settled. Other codes end the publishing.
    if (code != sip_status::kConditionalRequestFailed) {
        StopTimers();
        m_Account.publicationSettled = true;
    } else if (!m_Account.publicationSettled) {
        PublishAfter(kRetryAfterLostPublication);
    }
}

void Publication::Send(bool withDocument, std::string_view callId) {
    m_Core.Open<NonInviteClientTransaction>([&](auto& request) {
        request.SendPublish(m_Account, withDocument, m_Core.challenges[SipMethod::Publish], callId);
    });
}

void Publication::PublishAfter(Clock::duration delay) {
    m_Core.timers.Restart(kInitTimer, delay, [this] { Publish(); });
}

void Publication::StopTimers() {
    m_Core.timers.Stop(kInitTimer);
    m_Core.timers.Stop(kRefreshTimer);
}

}  // namespace ilumerio::sip_stack
