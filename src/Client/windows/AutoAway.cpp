#include "Client/windows/AutoAway.h"

#include "Client/windows/WindowListener.h"
#include "platform/desktop/IdleTime.h"

namespace ilumerio {

AutoAway::AutoAway(const WindowContext& context, std::function<void(const std::string&)> onChanged)
    : m_Listener(context.listener), m_OnChanged(std::move(onChanged)), m_Inbox(context.inbox) {
    SetDelay(std::chrono::minutes(1));
}

bool AutoAway::OnTimer() {
    m_Inbox.Post([this] { Check(); });
    return true;
}

void AutoAway::Check() {
    const auto idle = IsActive() ? m_Listener.GetIdlePresence() : std::nullopt;
    if (!idle || GetIdleTime() < idle->after) return;
    m_Listener.ChangePresence(idle->presence);
    m_OnChanged(idle->presence);
}

}  // namespace ilumerio
