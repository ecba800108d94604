#include "xUtil/sync/MultimediaTimer.h"

#include <optional>

#include "platform/system/TimerService.h"

namespace ilumerio {

struct MultimediaTimer::State {
    std::mutex mutex;
    std::condition_variable idle;
    MultimediaTimer* owner = nullptr;
    std::chrono::milliseconds delay{10000};
    bool periodic = true;

    std::chrono::milliseconds activeDelay{};
    bool activePeriodic = false;
    uint64_t activation = 0;  ///< Changes at every start and stop, which makes older expiries stale.
    std::optional<TimerService::Id> pending;
    bool firing = false;

    void Cancel() {
        ++activation;
        if (pending) TimerService::Instance().Kill(*pending);
        pending.reset();
    }
};

MultimediaTimer::MultimediaTimer() : m_State(std::make_shared<State>()) {
    m_State->owner = this;
}

MultimediaTimer::~MultimediaTimer() {
    StopAndWait();
}

void MultimediaTimer::SetDelay(std::chrono::milliseconds delay) {
    const std::lock_guard lock(m_State->mutex);
    m_State->delay = delay;
}

void MultimediaTimer::SetPeriodic(bool periodic) {
    const std::lock_guard lock(m_State->mutex);
    m_State->periodic = periodic;
}

void MultimediaTimer::SetActive(bool active) {
    const std::lock_guard lock(m_State->mutex);
    m_State->Cancel();
    if (!active || !m_State->owner) return;
    m_State->activeDelay = m_State->delay;
    m_State->activePeriodic = m_State->periodic;
    Schedule(m_State);
}

bool MultimediaTimer::IsActive() const {
    const std::lock_guard lock(m_State->mutex);
    return m_State->pending.has_value();
}

void MultimediaTimer::StopAndWait() {
    std::unique_lock lock(m_State->mutex);
    m_State->Cancel();
    m_State->owner = nullptr;
    m_State->idle.wait(lock, [this] { return !m_State->firing || TimerService::Instance().IsTimerThread(); });
}

void MultimediaTimer::Schedule(const std::shared_ptr<State>& state) {
    state->pending = TimerService::Instance().Start(
        Clock::now() + state->activeDelay, [state, activation = state->activation] { Fire(state, activation); });
}

void MultimediaTimer::Fire(const std::shared_ptr<State>& state, uint64_t activation) {
    std::unique_lock lock(state->mutex);
    if (state->activation != activation) return;
    state->pending.reset();
    if (state->activePeriodic) Schedule(state);
    MultimediaTimer* const owner = state->owner;
    state->firing = true;

    lock.unlock();
    const bool goOn = owner->OnTimer();
    lock.lock();

    state->firing = false;
    if (!goOn && state->activation == activation) state->Cancel();
    state->idle.notify_all();
}

}  // namespace ilumerio
