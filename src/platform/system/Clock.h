#pragma once

#include <chrono>
#include <functional>

namespace ilumerio {

/// The monotonic clock behind every protocol timer. Tests move it forward instead of waiting.
/// Media pacing, which must follow the wall, uses `std::chrono::steady_clock`.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<Clock>;
    static constexpr bool is_steady = true;

    static time_point now();

    /// Moves the clock forward for the whole process and tells every `ClockWatch`.
    static void Advance(duration step);
};

/// Held by whoever sleeps until a `Clock` deadline, so that `Clock::Advance` can wake it.
/// `wake` runs on the advancing thread and never after the destructor has returned.
class ClockWatch {
public:
    explicit ClockWatch(std::function<void()> wake);
    ~ClockWatch();
    ClockWatch(const ClockWatch&) = delete;
    ClockWatch& operator=(const ClockWatch&) = delete;

private:
    std::function<void()> m_Wake;
};

struct LocalTime {
    int year, month, day, hour, minute, second, millisecond;

    static LocalTime Now();
};

}  // namespace ilumerio
