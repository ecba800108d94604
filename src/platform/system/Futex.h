#pragma once

#include <atomic>
#include <chrono>
#include <optional>

namespace ilumerio {

/// Waits while `word` holds `seen`, at most `timeout`, or for good without one; it may return early, and `WakeAll`
/// ends it. `std::atomic::wait` has no time limit, so this waits on the futex itself. The caller reads the word again
/// afterwards: the wait itself tells nothing.
void WaitWhile(const std::atomic<unsigned>& word, unsigned seen, std::optional<std::chrono::nanoseconds> timeout);

/// Wakes every thread in `WaitWhile` on `word`. A system call, even with nobody waiting.
void WakeAll(std::atomic<unsigned>& word);

}  // namespace ilumerio
