#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "xUtil/sync/Thread.h"

namespace ilumerio::service {

/// Resolves host names on a thread of its own, so that a slow name server holds up nobody's datagrams.
class HostLookups final : private Thread {
public:
    struct Result {
        uint64_t ticket;
        std::optional<uint32_t> address;
    };

    /// `announce` runs on that thread whenever there is a result to take.
    explicit HostLookups(std::function<void()> announce);
    ~HostLookups() override;

    /// Returns the ticket, never 0, that the result will carry. When too many are waiting, no result comes.
    uint64_t Ask(std::string host);
    std::vector<Result> TakeResults();

private:
    struct Question {
        uint64_t ticket;
        std::string host;
    };

    void Run() override;

    const std::function<void()> m_Announce;
    std::mutex m_Mutex;
    std::condition_variable m_Asked;
    std::deque<Question> m_Questions;
    std::vector<Result> m_Results;
    uint64_t m_LastTicket = 0;
};

}  // namespace ilumerio::service
