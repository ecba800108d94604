#include "xSip/stack/peers/KeepAlives.h"

#include "xSip/transaction/NonInviteClientTransaction.h"
#include "xUtil/Log.h"

namespace ilumerio::sip_stack {
namespace {

std::string TimerOf(const std::string& buddy) {
    return "KA." + buddy;
}

}  // namespace

void KeepAlives::Restart(const std::string& buddy) {
    Stop(buddy);
    if (!IsDirect(buddy)) return;
    m_Core.timers.Start(TimerOf(buddy), std::chrono::seconds(m_Core.config.keepAliveInterval), [this, buddy] {
        // Behind the messages that wait, so that a busy stack reads answers before it asks more questions.
        m_Core.Post([this, buddy] { SendKeepAlive(buddy); });
    });
}

void KeepAlives::Stop(const std::string& buddy) {
    m_Core.timers.Stop(TimerOf(buddy));
}

void KeepAlives::Withdraw(const std::string& buddy) {
    if (const auto entry = m_Outstanding.extract(buddy)) m_Core.transactions.Remove(entry.mapped());
}

void KeepAlives::OnResult(const results::KeepAliveResult& result) {
    const std::string& buddy = result.target;
    Log(LogModule::Sip, "SipStack::HandleKeepAliveResponse for %s with code %d.", buddy, result.code);
    m_Outstanding.erase(buddy);
    Restart(buddy);
    if (result.code != sip_status::kOk) {
        m_Presence.SetOffline(buddy);
        m_Core.Report(&StackCallback::OnPresence, buddy, std::string(kPresenceOffline));
        m_Core.Report(&StackCallback::OnPeerUnreachable, buddy);
    } else if (m_Presence.IsOffline(buddy)) {
        m_Core.Report(&StackCallback::OnPresenceLost, buddy);
    }
}

bool KeepAlives::IsDirect(const std::string& buddy) const {
    const SBC* sbc = m_Core.transport.Sbc();
    return sbc && sbc->IsPeerDirect(buddy);
}

void KeepAlives::SendKeepAlive(const std::string& buddy) {
    if (!IsDirect(buddy) || m_Outstanding.contains(buddy)) return;
    m_Outstanding[buddy] = m_Core
                               .Open<NonInviteClientTransaction>(
                                   [&](auto& request) { request.SendKeepAliveOptions(m_Core.config, buddy); })
                               .Id();
    Restart(buddy);
}

}  // namespace ilumerio::sip_stack
