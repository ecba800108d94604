#pragma once

#include <string_view>

namespace ilumerio {

enum class ThreadPriority { Normal, Highest, TimeCritical };

/// Best effort: an ordinary user may not raise a priority, and the thread then runs as before.
void SetThisThreadPriority(ThreadPriority priority);

/// The name that debuggers and `top` show, cut to 15 bytes.
void SetThisThreadName(std::string_view name);

}  // namespace ilumerio
