/*
 * Sleeps in `ppoll` on the caller's items plus an eventfd through which other threads end the
 * wait. The public waits differ only in how they get their timeout and whether they pass that
 * eventfd. Readiness is written back into the items, where a wake-up leaves no mark.
 */
#include "platform/net/Poller.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

namespace ilumerio {
namespace {

using std::chrono::nanoseconds;

constexpr nanoseconds kForever = nanoseconds::max();

pollfd EntryOf(const PollItem& item) {
    const auto events = static_cast<short>((item.wantRead ? POLLIN : 0) | (item.wantWrite ? POLLOUT : 0));
    // The system reports errors and hang-ups even when no event is asked for, so an item that
    // wants nothing is hidden behind -1 lest it end every wait.
    return {events != 0 ? item.descriptor : -1, events, 0};
}

bool Poll(std::span<PollItem> items, int wakeUp, nanoseconds timeout) {
    thread_local std::vector<pollfd> entries;
    entries.clear();
    for (const PollItem& item : items)
        entries.push_back(EntryOf(item));
    // Last, so that `entries[i]` still belongs to `items[i]`.
    entries.push_back({wakeUp, POLLIN, 0});

    // A deadline already past gives a negative timeout, which `ppoll` would refuse; 0 just looks
    // and returns.
    const int64_t ticks = std::max<int64_t>(timeout.count(), 0);
    const timespec limit{ticks / std::nano::den, ticks % std::nano::den};
    const bool ok =
        ppoll(entries.data(), entries.size(), timeout == kForever ? nullptr : &limit, nullptr) >= 0 || errno == EINTR;

    for (size_t i = 0; i < items.size(); ++i) {
        items[i].readable = items[i].wantRead && (entries[i].revents & ~POLLOUT) != 0;
        items[i].writable = items[i].wantWrite && (entries[i].revents & ~POLLIN) != 0;
    }
    // Reading resets the counter, however many wakes it holds; otherwise the next wait would end
    // at once.
    if (eventfd_t count = 0; entries.back().revents != 0) eventfd_read(wakeUp, &count);
    return ok;
}

}  // namespace

Poller::Poller() : m_WakeUp(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (!m_WakeUp) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void Poller::Wake() const {
    eventfd_write(m_WakeUp.Get(), 1);
}

bool Poller::Wait(std::span<PollItem> items, nanoseconds timeout) const {
    return Poll(items, m_WakeUp.Get(), timeout);
}

bool Poller::WaitUntil(std::span<PollItem> items, Clock::time_point deadline) const {
    // Tested first, as the subtraction would turn "no deadline" into a finite timeout.
    return Wait(items, deadline == Clock::time_point::max() ? kForever : deadline - Clock::now());
}

bool Poller::WaitUninterrupted(std::span<PollItem> items, nanoseconds timeout) {
    return Poll(items, -1, timeout);
}

}  // namespace ilumerio
