#pragma once

#include <gmock/gmock.h>

#include <algorithm>

#include "tests/support/Waiting.h"
#include "tests/xSip/stack/StackClient.h"

namespace ilumerio::test {

/// Texts that arrive on other threads, to be taken in any order.
class TextLog {
public:
    void Add(std::string text) { m_Inbox.Push(std::move(text)); }

    /// Waits for a text that begins with `start` and holds `part`. Fails the test without one.
    std::string Take(std::string_view start, std::string_view part = {},
                     std::chrono::milliseconds patience = kPatience) {
        std::string taken;
        const bool found = Eventually([&] { return TryTake(start, part, taken); }, patience);
        EXPECT_TRUE(found) << "no \"" << start << "\" with \"" << part << "\" among:\n" << Join(m_Waiting, "\n");
        return taken;
    }

    /// Whether such a text has come so far.
    bool Has(std::string_view start) {
        std::string taken;
        return TryTake(start, {}, taken);
    }

private:
    bool TryTake(std::string_view start, std::string_view part, std::string& taken) {
        for (std::string& text : m_Inbox.Drain())
            m_Waiting.push_back(std::move(text));
        const auto found = std::find_if(m_Waiting.begin(), m_Waiting.end(), [&](const std::string& text) {
            return text.starts_with(start) && Contains(text, part);
        });
        if (found == m_Waiting.end()) return false;
        taken = *found;
        m_Waiting.erase(found);
        return true;
    }

    Inbox<std::string> m_Inbox;
    std::vector<std::string> m_Waiting;
};

/// A stack on the loopback address that ends in `host`.
struct LoopbackClient : TextLog, StackClient {
    LoopbackClient(const std::string& name, int host, bool p2pMode = true)
        : StackClient(
              name, "127.0.0." + std::to_string(host), [this](std::string line) { Add(std::move(line)); }, p2pMode) {}

    /// Lets the stack finish what it is doing, then moves the clock.
    void Pass(Clock::duration time) {
        stack.RunningTimers();
        Clock::Advance(time);
    }
};

/// Returns when `to` has handled all that `from` has sent it.
inline void Flush(LoopbackClient& from, LoopbackClient& to) {
    from.stack.SendIM(to.user, "flush", false, "text/plain");
    to.Take("message " + from.user + " text/plain flush");
}

/// Makes two stacks each other's buddies, as their users would.
inline void Befriend(LoopbackClient& asker, LoopbackClient& asked) {
    asker.Learn(asked.user, asked.sbc.Own());
    asker.stack.P2PBuddy(asked.user);
    asked.Take("watcher " + asker.user + " subscribe pending");
    asked.stack.P2PAccept(asker.user, "ACCEPTED");
    asker.Take("accepted " + asked.user);
    asker.Take("presence " + asked.user + " Online");
    asked.Take("presence " + asker.user + " Online");
}

}  // namespace ilumerio::test
