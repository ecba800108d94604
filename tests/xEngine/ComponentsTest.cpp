#include <gmock/gmock.h>

#include "network/nat/Ports.h"
#include "tests/support/Sockets.h"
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
        pairs.Push({first, second});
    }
    void OnPortsFailed(const std::string&, PortKind) override { ADD_FAILURE(); }

    test::Inbox<PortRequest> requests;
    test::Inbox<std::pair<int, int>> ports;
    test::Inbox<std::pair<AllocatedPair, AllocatedPair>> pairs;
};

/// An allocator, and a thread that waits for it as the engine's does, once `Wait` has started it.
struct WaitedAllocator {
    explicit WaitedAllocator(std::string reflector = "") : allocator(std::move(reflector), kKey, reports, poller) {}
    ~WaitedAllocator() {
        stopping = true;
        poller.Wake();
    }

    void Wait() {
        waiter = std::jthread([this] {
            while (!stopping) {
                PortWait wait = allocator.Prepare();
                poller.WaitUntil(wait.sockets, wait.deadline);
                allocator.Resume(wait);
            }
        });
    }

    static constexpr char kKey[] = "0123456789abcdef";
    PortReports reports;
    Poller poller;
    PortAllocator allocator;
    std::atomic<bool> stopping = false;
    std::jthread waiter;
};

TEST(PortAllocator, KeepsThePortsUntilTheRequestIsRemoved) {
    WaitedAllocator waited;
    waited.Wait();
    PortAllocator& allocator = waited.allocator;
    PortReports& reports = waited.reports;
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
    WaitedAllocator waited;
    waited.Wait();
    PortAllocator& allocator = waited.allocator;
    PortReports& reports = waited.reports;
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

// The first request leaves with `Allocate`, on the caller's thread; one waiting thread then serves every exchange.
TEST(PortAllocator, OneThreadWaitsForEveryExchangeAndASilentReflectorHoldsBackNoOther) {
    const Endpoint reflector{kLoopbackAddress + 3, kRelayPort};
    test::UdpPeer server(reflector);
    const auto answer = [&](uint16_t port) {
        const Endpoint source{0xC0A80102, port};
        server.Send(AsText(ReflectorReply::Encode(source, SbcCipher(WaitedAllocator::kKey))), server.LastSender());
    };
    WaitedAllocator waited(reflector.AddressText());
    PortAllocator& allocator = waited.allocator;
    ASSERT_TRUE(allocator.Allocate({PortDirection::Offer, PortKind::AudioCall, "silent", "127.0.0.1"}));
    ASSERT_TRUE(allocator.Allocate({PortDirection::Offer, PortKind::AudioCall, "removed", "127.0.0.1"}));
    ASSERT_TRUE(allocator.Allocate({PortDirection::Offer, PortKind::VideoCall, "video", "127.0.0.1"}));
    std::map<std::string, Endpoint> senders;
    for (const char* call : {"silent", "removed", "video"}) {
        ASSERT_TRUE(server.Next(std::chrono::milliseconds(0))) << call;
        senders[call] = server.LastSender();
    }
    waited.Wait();

    answer(15000);  // The video call's first pair: its second pair is asked for next.
    ASSERT_TRUE(server.Next());
    EXPECT_NE(server.LastSender(), senders["video"]);
    answer(15002);
    const auto [first, second] = waited.reports.pairs.Next().value();
    EXPECT_EQ(std::tuple(first.publicAddress, first.localPort, first.publicPort),
              std::tuple("192.168.1.2", senders["video"].port, 15000));
    EXPECT_EQ(std::tuple(second.publicAddress, second.publicPort), std::tuple("192.168.1.2", 15002));

    EXPECT_TRUE(allocator.Remove({.callId = "removed"}));
    server.Send(AsText(ReflectorReply::Encode({1, 1}, SbcCipher(WaitedAllocator::kKey))), senders["removed"]);
    int silentRequests = 1;
    std::optional<std::pair<AllocatedPair, AllocatedPair>> silent;
    for (int turn = 0;
         turn <= ReflectorClient::kAttempts && !(silent = waited.reports.pairs.Next(std::chrono::milliseconds(0)));
         ++turn) {
        Clock::Advance(ReflectorClient::kAttemptTime);
        while (server.Next(std::chrono::milliseconds(20)))
            silentRequests += server.LastSender() == senders["silent"];
        ASSERT_LE(silentRequests, ReflectorClient::kAttempts);
    }
    while (server.Next(std::chrono::milliseconds(0)))
        silentRequests += server.LastSender() == senders["silent"];
    EXPECT_EQ(silentRequests, ReflectorClient::kAttempts);
    ASSERT_TRUE(silent);
    EXPECT_EQ(std::tuple(silent->first.publicAddress, silent->first.localPort, silent->first.publicPort),
              std::tuple("0.0.0.0", senders["silent"].port, 65535));
    // Nor is the removed call reported, answered as it was.
    EXPECT_FALSE(waited.reports.pairs.Next(std::chrono::milliseconds(50)));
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
