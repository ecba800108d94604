#pragma once

#include <functional>
#include <string>

#include "Client/windows/UiInbox.h"
#include "Client/windows/WindowContext.h"
#include "xUtil/sync/MultimediaTimer.h"

namespace ilumerio {

/// Once a minute, changes the presence of a user who has been idle for long enough. It never changes it back.
class AutoAway : private MultimediaTimer {
public:
    /// `onChanged` gets the new presence, on the UI thread.
    AutoAway(const WindowContext& context, std::function<void(const std::string&)> onChanged);
    ~AutoAway() override { StopAndWait(); }

    using MultimediaTimer::SetActive;

private:
    bool OnTimer() override;
    void Check();

    WindowListener& m_Listener;
    const std::function<void(const std::string&)> m_OnChanged;
    const GuardedInbox m_Inbox;
};

}  // namespace ilumerio
