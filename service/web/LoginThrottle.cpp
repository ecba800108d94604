/*
 * Keeps a count of failed tries and the time of the last one for each source, under one mutex.
 * Admit comes before the password check and Succeeded after a right one, so tries running in
 * parallel are already counted.
 */
#include "service/web/LoginThrottle.h"

#include <algorithm>

#include "service/web/Refusal.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio::service::web {
namespace {

using namespace std::chrono_literals;

constexpr int kFreeFailures = 5;
constexpr int kMaxDoublings = 8;
constexpr auto kFirstWait = 2s;
// Longer than the longest wait, 2 s * 2^8 = 512 s, so forgetting a record does not cut a wait
// short.
constexpr auto kMemory = 1h;

}  // namespace

void LoginThrottle::Admit(const std::string& source) {
    const std::lock_guard lock(m_Mutex);
    const Clock::time_point now = Clock::now();
    std::erase_if(m_Records, [now](const auto& entry) { return now - entry.second.last > kMemory; });

    Record& record = m_Records[source];
    if (record.failures >= kFreeFailures) {
        // With 5 failures the wait is 2 s, with 6 it is 4 s, and from 13 on it stays at 512 s. A
        // refused try throws before the record changes, so it does not prolong the wait.
        const auto wait = kFirstWait * (1 << std::min(record.failures - kFreeFailures, kMaxDoublings));
        if (const auto left = std::chrono::ceil<std::chrono::seconds>(record.last + wait - now); left > 0s) {
            throw Refusal(Status::TooManyRequests,
                          FormatString("Too many wrong passwords. Try again in %d seconds.", left.count()));
        }
    }
    record = {record.failures + 1, now};
}

void LoginThrottle::Succeeded(const std::string& source) {
    const std::lock_guard lock(m_Mutex);
    // Only this try is forgiven, or signing in to one's own account would buy new guesses at another's.
    if (const auto record = m_Records.find(source); record != m_Records.end()) --record->second.failures;
}

}  // namespace ilumerio::service::web
