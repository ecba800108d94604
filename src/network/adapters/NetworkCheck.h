#pragma once

#include <atomic>

#include "xUtil/sync/MultimediaTimer.h"

namespace ilumerio {

class NetworkCheckListener {
public:
    virtual ~NetworkCheckListener() = default;

    /// On the timer thread, at every tick: the listener asks `IsNetworkAvailable` itself, and may destroy the check.
    virtual void OnNetworkAvailable() = 0;
};

/// Answers one question before sign-in: is any adapter usable? Loopback does not count.
class NetworkCheck final : public MultimediaTimer {
public:
    ~NetworkCheck() override;

    /// Whether the machine has an adapter at all, connected or not.
    bool LoadAdapters() const;

    /// Ticks every two seconds until `Stop`.
    bool Start(NetworkCheckListener* listener);

    bool IsNetworkAvailable() const;

private:
    bool OnTimer() override;

    std::atomic<NetworkCheckListener*> m_Listener = nullptr;
};

}  // namespace ilumerio
