#pragma once

#include <chrono>
#include <memory>

namespace ilumerio {

/// A periodic or one-shot timer on the process's timer thread. Any thread may start and stop it,
/// and `OnTimer` may even destroy it. A subclass calls `StopAndWait` in its destructor.
class MultimediaTimer {
public:
    /// Inactive, periodic, ten seconds.
    MultimediaTimer();
    virtual ~MultimediaTimer();
    MultimediaTimer(const MultimediaTimer&) = delete;
    MultimediaTimer& operator=(const MultimediaTimer&) = delete;

    // These two take effect at the next start.
    void SetDelay(std::chrono::milliseconds delay);
    void SetPeriodic(bool periodic);

    /// Starting replaces a running timer. Stopping does not wait for an `OnTimer` in progress,
    /// so the caller may hold a lock that `OnTimer` takes.
    void SetActive(bool active);
    void Stop() { SetActive(false); }
    bool IsActive() const;

    /// Stops for good, and waits for an `OnTimer` that is in progress on another thread.
    void StopAndWait();

protected:
    /// False stops the timer, unless it was started anew meanwhile.
    virtual bool OnTimer() = 0;

private:
    struct State;

    static void Schedule(const std::shared_ptr<State>& state);
    static void Fire(const std::shared_ptr<State>& state, uint64_t activation);

    std::shared_ptr<State> m_State;  ///< Shared with the pending expiry, so that it outlives this object.
};

}  // namespace ilumerio
