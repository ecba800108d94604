/*
 * Moves name resolution to one worker thread: questions queue up under a mutex, are resolved one
 * at a time with the mutex released, and their answers collect until `TakeResults` empties them.
 */
#include "service/tunnel/HostLookups.h"

#include <utility>

#include "platform/net/Endpoint.h"
#include "platform/system/ThisThread.h"

namespace ilumerio::service {
namespace {

constexpr size_t kMaxWaiting = 64;

}  // namespace

HostLookups::HostLookups(std::function<void()> announce) : m_Announce(std::move(announce)) {
    Start();
}

HostLookups::~HostLookups() {
    {
        // The flag changes under the mutex, so the worker cannot check it, miss the change and
        // then sleep through the notification.
        const std::lock_guard lock(m_Mutex);
        Stop();
    }
    m_Asked.notify_one();
    Join();
}

uint64_t HostLookups::Ask(std::string host) {
    const std::lock_guard lock(m_Mutex);
    ++m_LastTicket;
    // A question that finds 64 waiting is dropped, yet still uses up a ticket.
    if (m_Questions.size() < kMaxWaiting) m_Questions.push_back({m_LastTicket, std::move(host)});
    m_Asked.notify_one();
    return m_LastTicket;
}

std::vector<HostLookups::Result> HostLookups::TakeResults() {
    const std::lock_guard lock(m_Mutex);
    return std::exchange(m_Results, {});
}

void HostLookups::Run() {
    SetThisThreadName("Lookups");
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Asked.wait(lock, [this] { return IsStopping() || !m_Questions.empty(); });
        if (IsStopping()) return;
        const Question question = std::move(m_Questions.front());
        m_Questions.pop_front();
        lock.unlock();
        const auto address = ResolveHost(question.host);
        lock.lock();
        m_Results.push_back({question.ticket, address});
        m_Announce();
    }
}

}  // namespace ilumerio::service
