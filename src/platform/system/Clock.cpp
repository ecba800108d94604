#include "platform/system/Clock.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <set>

namespace ilumerio {
namespace {

std::atomic<Clock::rep> g_Offset{0};

struct Watches {
    std::mutex mutex;
    std::set<const std::function<void()>*> wakes;
};

// Never destroyed: a thread that outlives the process's static destructors (a connection handed over to be ended)
// may still end a watch of its own on the way out.
Watches& AllWatches() {
    static auto* const watches = new Watches;
    return *watches;
}

}  // namespace

Clock::time_point Clock::now() {
    return time_point(std::chrono::steady_clock::now().time_since_epoch() + duration(g_Offset));
}

void Clock::Advance(duration step) {
    g_Offset += step.count();
    const std::lock_guard lock(AllWatches().mutex);
    for (const auto* wake : AllWatches().wakes)
        (*wake)();
}

ClockWatch::ClockWatch(std::function<void()> wake) : m_Wake(std::move(wake)) {
    const std::lock_guard lock(AllWatches().mutex);
    AllWatches().wakes.insert(&m_Wake);
}

ClockWatch::~ClockWatch() {
    const std::lock_guard lock(AllWatches().mutex);
    AllWatches().wakes.erase(&m_Wake);
}

LocalTime LocalTime::Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const int millisecond = static_cast<int>(now.tv_nsec / 1'000'000);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     millisecond};
}

}  // namespace ilumerio
