/*
 * Thin wrappers over the Linux futex call, private to this process, that let threads sleep on an
 * atomic word until another thread wakes them.
 */
#include "platform/system/Futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <ctime>

namespace ilumerio {

void WaitWhile(const std::atomic<unsigned>& word, unsigned seen, std::optional<std::chrono::nanoseconds> timeout) {
    static_assert(sizeof word == sizeof(uint32_t) && std::atomic<unsigned>::is_always_lock_free);
    timespec limit{};
    if (timeout) {
        limit.tv_sec = static_cast<time_t>(timeout->count() / 1'000'000'000);
        limit.tv_nsec = static_cast<long>(timeout->count() % 1'000'000'000);
    }
    // The kernel compares the word with `seen` again before sleeping, so a change made just before
    // this call ends the wait at once.
    syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, seen, timeout ? &limit : nullptr, nullptr, 0);
}

void WakeAll(std::atomic<unsigned>& word) {
    syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace ilumerio
