#pragma once

#include <optional>
#include <string>

#include "platform/net/Adapters.h"
#include "platform/system/Clock.h"
#include "xUtil/sync/CriticalSection.h"
#include "xUtil/sync/MultimediaTimer.h"

namespace ilumerio {

enum class NetworkStatus {
    Down = 0,       ///< The adapter is down and no other can be chosen.
    Changed = 1,    ///< It came up again, or another adapter or address was chosen.
    Unchanged = 2,  ///< It is up, as it was.
    Lost = 3,       ///< It has been down for more than 20 seconds.
};

class NetworkChangeListener {
public:
    virtual ~NetworkChangeListener() = default;

    /// On the timer thread, under the monitor's lock: it is time to call `CheckNetwork`.
    virtual void OnNetworkChanged() = 0;
};

/// Chooses the adapter for a sign-in, and tells later whether it is still there.
/// `SelectAdapter` and `CheckNetwork` belong to one thread; any thread may start and stop.
class NetworkMonitor final : private MultimediaTimer {
public:
    /// With `preferPhysical` a virtual adapter is chosen only when no other is usable.
    explicit NetworkMonitor(bool preferPhysical = false) : m_PreferPhysical(preferPhysical) {}
    ~NetworkMonitor() override;

    /// Chooses the usable adapter with the best default route, else the first usable one. Never loopback.
    bool SelectAdapter(std::string& address, std::string& mac);
    NetworkStatus CheckNetwork();

    /// Of the adapter chosen last, as `SelectAdapter` gave it.
    std::string Address() const;

    /// Arms one report, due in 750 ms.
    bool Start(NetworkChangeListener* listener);

    /// No report follows.
    void Stop();

private:
    bool OnTimer() override;
    bool Select();
    bool IsAdapterUp() const;
    NetworkStatus Examine();

    const bool m_PreferPhysical;
    AdapterRecord m_Adapter;
    NetworkStatus m_Status = NetworkStatus::Unchanged;
    std::optional<Clock::time_point> m_DownSince;

    CriticalSection m_ListenerLock;
    NetworkChangeListener* m_Listener = nullptr;
};

}  // namespace ilumerio
