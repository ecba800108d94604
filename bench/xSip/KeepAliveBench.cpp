// One client keeps 1,000 buddies alive for five minutes of protocol time, which pass ten times as fast as real ones.

#include <sys/resource.h>

#include <list>
#include <set>

#include "bench/Compare.h"
#include "tests/support/Waiting.h"
#include "tests/xSip/stack/StackClient.h"

int main() {
    using namespace ilumerio;
    using namespace std::chrono_literals;
    constexpr int kBuddies = 1000;

    // The soft limit on open files is raised to the hard one, as far as a process may go without
    // privilege, because all the clients live in this one process.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    test::Inbox<std::string> offline;
    test::StackClient client("client", "127.0.0.2", [&](const std::string& line) {
        if (line.ends_with("Offline")) offline.Push(line);
    });
    std::list<test::StackClient> buddies;
    for (int i = 0; i < kBuddies; ++i) {
        auto& buddy = buddies.emplace_back("buddy" + std::to_string(i), "127.0.0.3", [](const std::string&) {});
        buddy.Learn(client.user, client.sbc.Own());
        client.Learn(buddy.user, buddy.sbc.Own());
        client.stack.P2PActive(buddy.user, 0, "");
        // The next buddy is added only once this one is direct, so all of them are direct before
        // the clock is hurried; one that never gets there ends the run with status 1.
        if (!test::Eventually([&] { return client.sbc.IsPeerDirect(buddy.user); })) return 1;
    }

    // Each of the 300 rounds sleeps 100 ms and skips 900 ms, so five minutes pass in about 30 s.
    for (auto passed = 0s; passed < 5min; passed += 1s) {
        std::this_thread::sleep_for(100ms);
        Clock::Advance(900ms);
    }
    const auto lines = offline.Drain();
    // Equal lines count once, so a buddy reported twice in the same words is one loss.
    const size_t lost = std::set(lines.begin(), lines.end()).size();
    bench::Report("Buddies never falsely offline, against all", static_cast<double>(kBuddies - lost), kBuddies,
                  "buddies", "ratio = 1");
}
