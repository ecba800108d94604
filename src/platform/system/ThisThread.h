#pragma once

#include <string_view>

namespace ilumerio {

enum class ThreadPriority { Normal, Highest, TimeCritical };

/// Best effort. A time-critical thread gets a low real-time priority where the process may have one (CAP_SYS_NICE or
/// RLIMIT_RTPRIO), else a niceness, and must block between its bursts of work; the others get a niceness. An ordinary
/// user may not raise a niceness either, and the thread then runs as before.
void SetThisThreadPriority(ThreadPriority priority);

/// The name that debuggers and `top` show, cut to 15 bytes.
void SetThisThreadName(std::string_view name);

}  // namespace ilumerio
