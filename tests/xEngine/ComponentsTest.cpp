#include <gmock/gmock.h>

#include "network/nat/Ports.h"
#include "tests/support/Waiting.h"
#include "xEngine/calls/CallTable.h"
#include "xEngine/components/ComponentSlot.h"
#include "xEngine/ports/PortAllocator.h"
#include "xEngine/recording/RecordingExporter.h"
#include "xEngine/signin/Accounts.h"

namespace ilumerio {
namespace {

TEST(ComponentSlot, TakingWaitsForTheBorrower) {
    ComponentSlot<int> slot;
    slot.Set(std::make_shared<int>(1));
    auto loan = slot.Get();
    auto taken = std::async(std::launch::async, [&] { return *slot.Take(); });
    ASSERT_TRUE(test::Eventually([&] { return !slot.Get(); }));
    *loan = 2;
    loan.reset();
    EXPECT_EQ(taken.get(), 2);
    EXPECT_EQ(slot.Take(), nullptr);
}

// The SIP stack asks while it holds its own locks, and whoever holds the call lock may be waiting for those.
TEST(CallTable, TheStacksQuestionsDoNotWaitForTheCallLock) {
    CallTable table;
    {
        const auto calls = table.Lock();
        calls->Records["one"] = {.CallId = "one", .State = CallState::Connected};
        calls->Records["two"] = {.CallId = "two", .State = CallState::Starting, .TransferPending = true};
    }
    auto held = std::make_unique<CallTable::Access>(table);
    auto answers = std::async(std::launch::async, [&] {
        return std::tuple(table.HasSingleActiveCall(), table.IsBeingTransferred("two"),
                          table.IsBeingTransferred("one"));
    });
    ASSERT_EQ(answers.wait_for(test::kPatience), std::future_status::ready);
    held.reset();
    EXPECT_EQ(answers.get(), std::tuple(true, true, false));

    table.Lock()->Records["one"].State = CallState::Held;
    table.Lock()->Records["three"] = {.CallId = "three", .State = CallState::Alerting};
    EXPECT_FALSE(table.HasSingleActiveCall());
}

struct PortReports final : PortAllocatorListener {
    void OnPortsAllocated(const PortRequest& request, const AllocatedPair& first,
                          const AllocatedPair& second) override {
        requests.Push(request);
        ports.Push({first.localPort, second.localPort});
    }
    void OnPortsFailed(const std::string&, PortKind) override { ADD_FAILURE(); }

    test::Inbox<PortRequest> requests;
    test::Inbox<std::pair<int, int>> ports;
};

TEST(PortAllocator, KeepsThePortsUntilTheRequestIsRemoved) {
    PortReports reports;
    PortAllocator allocator("", "0123456789abcdef", reports);
    ASSERT_TRUE(allocator.Allocate({PortDirection::Offer, PortKind::VideoCall, "call", "127.0.0.1"}));
    const auto [audio, video] = reports.ports.Next().value();
    EXPECT_FALSE(Ports().Rebind("127.0.0.1", audio, -1));
    EXPECT_FALSE(Ports().Rebind("127.0.0.1", video, -1));
    allocator.Remove({.callId = "call"});
    EXPECT_TRUE(Ports().Rebind("127.0.0.1", audio, video));

    ASSERT_TRUE(allocator.Allocate({PortDirection::Answer, PortKind::AudioCall, "call", "192.0.2.1"}));
    EXPECT_EQ(reports.ports.Next(), std::pair(-1, -1));
    reports.requests.Next();

    EXPECT_FALSE(allocator.Allocate({.callId = "no kind"}));
    allocator.Shutdown();
    EXPECT_FALSE(allocator.Allocate({PortDirection::Offer, PortKind::AudioCall, "late", "127.0.0.1"}));
}

TEST(PortAllocator, TheReportOfAReplacedRequestFreesNothing) {
    PortReports reports;
    PortAllocator allocator("", "0123456789abcdef", reports);
    ASSERT_TRUE(allocator.Allocate({PortDirection::Offer, PortKind::AudioCall, "call", "127.0.0.1"}));
    const PortRequest replaced = reports.requests.Next().value();
    ASSERT_TRUE(allocator.Allocate({PortDirection::Offer, PortKind::VideoCall, "call", "127.0.0.1"}));
    const PortRequest current = reports.requests.Next().value();
    reports.ports.Next();
    const auto [audio, video] = reports.ports.Next().value();

    EXPECT_FALSE(allocator.Remove(replaced));
    EXPECT_FALSE(Ports().Rebind("127.0.0.1", audio, -1));
    EXPECT_TRUE(allocator.Remove(current));
    EXPECT_TRUE(Ports().Rebind("127.0.0.1", audio, video));
    EXPECT_TRUE(allocator.Remove(current));
}

TEST(Accounts, TheDialoutAccountFollowsItsServerKind) {
    PstnAccount account{.userName = "555", .expiration = 100, .transport = "tls", .imsUserIdentity = "ims"};
    SipStackConfig config = DialoutConfig(account, {});
    EXPECT_EQ(std::tuple(config.userName, config.callerId, config.videoCodecs, config.transport),
              std::tuple("555", "555", "H263-1998", SipTransportKind::Udp));
    EXPECT_EQ(config.reregisterInterval, 90);

    account.serverKind = "IMS";
    account.transport = "TLS";
    config = DialoutConfig(account, {});
    EXPECT_EQ(std::tuple(config.userName, config.credentials.authName, config.callerId, config.transport),
              std::tuple("ims", "ims", "555", SipTransportKind::Tls));
}

TEST(SafeBaseName, ACallIdCannotSteerAPath) {
    EXPECT_EQ(SafeBaseName("1A_2B-3"), "1A_2B-3");
    for (const std::string& callId :
         {std::string("../../x"), std::string("a@b/c"), std::string(), std::string(300, 'a')}) {
        const std::string name = SafeBaseName(callId);
        EXPECT_THAT(name, testing::MatchesRegex("[0-9a-f]{32}"));
        EXPECT_EQ(SafeBaseName(name), name);
    }
}

}  // namespace
}  // namespace ilumerio
