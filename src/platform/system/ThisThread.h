#pragma once

#include <chrono>
#include <string_view>

namespace ilumerio {

enum class ThreadPriority { Normal, Highest, TimeCritical };

/// Best effort: an ordinary user may not raise a priority, and the thread then runs as before.
void SetThisThreadPriority(ThreadPriority priority);

/// Best effort: asks the scheduler to run this thread in turns of at most `turn` at a time. It is then picked sooner
/// when it wakes, and loses the processor for shorter waits while it runs; its share of the processor stays the same.
void AskForShortTurns(std::chrono::microseconds turn);

/// The name that debuggers and `top` show, cut to 15 bytes.
void SetThisThreadName(std::string_view name);

}  // namespace ilumerio
