#include <future>

#include "tests/xSip/stack/StackFixture.h"
#include "xUtil/text/Coding.h"

namespace ilumerio::test {
namespace {

using namespace std::chrono_literals;

class PeerStacks : public testing::Test {
protected:
    PeerStacks() {
        for (LoopbackClient* client : {&alice, &bob})
            client->reports.whileAsked = [this, client] { AnswerLikeTheEngine(*client); };
        Befriend(alice, bob);
        Flush(alice, bob);
        Flush(bob, alice);
    }

    ~PeerStacks() override {
        const std::lock_guard lock(m_EngineLock);
        m_EngineCalls.clear();
    }

    void Invite(std::string id) {
        alice.stack.Invite(id, {.remoteParty = "bob", .mediaKey = "$$0123456789abcdef", .media = {{.port = 4000}}});
        bob.Take("arrived " + id + " alice audio=127.0.0.2:4000 key=0123456789abcdef");
    }

    void Connect() {
        Invite("c");
        bob.stack.Ok("c", {{.port = 5000}});
        alice.Take("call c Answered audio=127.0.0.3:5000");
    }

    LoopbackClient alice{"alice", 2};
    LoopbackClient bob{"bob", 3};

private:
    /// The engine answers under the lock that it holds while it calls the stack, so the stack must not ask under its
    /// own.
    void AnswerLikeTheEngine(LoopbackClient& asker) {
        const std::lock_guard lock(m_EngineLock);
        m_EngineCalls.push_back(std::async(std::launch::async, [&asker] { return asker.stack.OpenTransactions(); }));
        EXPECT_EQ(m_EngineCalls.back().wait_for(kPatience), std::future_status::ready)
            << "asked under the stack's lock";
    }

    std::mutex m_EngineLock;
    std::vector<std::future<size_t>> m_EngineCalls;  ///< Kept, since a blocked one would block its destructor.
};

TEST_F(PeerStacks, EarlyMediaHoldAndByeFromTheCallee) {
    Invite("c");
    EXPECT_TRUE(bob.stack.SessionProgress("c", {{"10.1.1.1", 5000}}));
    alice.Take("call c EarlyAnswer audio=10.1.1.1:5000");
    bob.stack.Ok("c", {});
    alice.Take("call c Answered audio=10.1.1.1:5000");
    EXPECT_FALSE(bob.stack.SessionProgress("c", {}));

    bob.stack.Hold("c");
    bob.Take("call c HoldConfirmed");
    bob.stack.Unhold("c");
    bob.Take("call c ResumeConfirmed");
    bob.stack.EndCall("c");
    alice.Take("call c Ended");
    EXPECT_FALSE(alice.Has("call")) << "between peers a hold changes nothing on the other side";
}

TEST_F(PeerStacks, UnansweredCallsEndOnBothSides) {
    Invite("cancelled");
    alice.stack.EndCall("cancelled");
    bob.Take("call cancelled Ended");

    Invite("refused");
    bob.stack.EndCall("refused");
    alice.Take("busy refused 480");
    alice.Take("call refused RequestFailed");

    Invite("redirected");
    bob.stack.Redirect("redirected", "carol");
    alice.Take("transfer redirected carol");
    alice.Take("call redirected RequestFailed");

    std::string id = "refused";
    EXPECT_FALSE(alice.stack.Invite(id, {.remoteParty = "bob", .media = {{.port = 4000}}})) << "not ended yet";
    id = "waits-for-relay";
    EXPECT_TRUE(alice.stack.Invite(id, {.remoteParty = "bob", .media = {{"127.0.0.1", 4000}}}));
    Flush(alice, bob);
    EXPECT_FALSE(bob.Has("arrived"));
}

// The wait for an answer ends with the call: only the one left ringing is refused for want of it.
TEST_F(PeerStacks, OnlyACallLeftRingingIsRefusedForWantOfAnAnswer) {
    Connect();
    Invite("cancelled");
    alice.stack.EndCall("cancelled");
    bob.Take("call cancelled Ended");
    Invite("late");
    bob.Pass(31s);
    alice.Take("busy late 480");
    bob.Take("call late NoAnswer");
    EXPECT_FALSE(bob.Has("call")) << "the answered and the cancelled call waited too";
    Flush(bob, alice);
    alice.Take("call late RequestFailed");
    EXPECT_FALSE(alice.Has("call"));
}

TEST_F(PeerStacks, VideoIsRefusedAddedAndRemoved) {
    Connect();
    bob.reports.agrees = false;
    EXPECT_TRUE(alice.stack.AddVideo("c", {.port = 4002}));
    alice.Take("video-failed c");

    bob.reports.agrees = true;
    alice.stack.AddVideo("c", {.port = 4002});
    bob.Take("call c VideoOffered", "video=127.0.0.2:4002");
    EXPECT_FALSE(alice.stack.AddVideo("c", {.port = 4004})) << "one change at a time";
    bob.stack.RejectPendingInvite("c");
    alice.Take("video-failed c");
    EXPECT_THAT(bob.stack.StateInfo({"c"}), testing::Not(testing::HasSubstr("4002")));

    alice.stack.AddVideo("c", {.port = 4002});
    bob.Take("call c VideoOffered");
    bob.stack.AcceptPendingInvite("c", {.port = 5002});
    alice.Take("call c VideoAdded", "video=127.0.0.3:5002");

    bob.stack.RemoveVideo("c");
    EXPECT_TRUE(bob.Has("media-removed c video"));
    alice.Take("media-removed c video");
}

TEST_F(PeerStacks, AHoldWhileAVideoOfferWaitsIsRefusedOnEitherSide) {
    Connect();
    alice.stack.AddVideo("c", {.port = 4002});
    bob.Take("call c VideoOffered");
    bob.stack.Hold("c");
    bob.Take("call c HoldRefused");  // Alice's offer waits for his answer.
    const size_t open = bob.stack.OpenTransactions();
    alice.stack.Hold("c");
    alice.Take("call c HoldRefused");  // Bob has yet to answer her offer, and she may not send another.
    Flush(alice, bob);
    EXPECT_EQ(bob.stack.OpenTransactions(), open + 1) << "only the flush's message reached him";

    bob.stack.AcceptPendingInvite("c", {.port = 5002});
    alice.Take("call c VideoAdded", "video=127.0.0.3:5002");
    alice.stack.Hold("c");
    alice.Take("call c HoldConfirmed");
    EXPECT_FALSE(alice.Has("call") || bob.Has("call"));
}

TEST_F(PeerStacks, SessionWithVoice) {
    std::string id;
    alice.stack.InviteCollaboration(id, {.remoteParty = "bob", .media = {{.port = 4000}, {.port = 4002}}},
                                    {.kind = CollabType::FileTransfer, .fileName = "a b.txt", .size = 12});
    bob.Take("arrived " + id + " alice audio=127.0.0.2:4002 data=127.0.0.2:4000 file=a b.txt");
    alice.Take("call " + id + " Ringing");
    bob.stack.Ok(id, {{.port = 5000}, {.port = 5002}});
    alice.Take("call " + id + " Answered audio=127.0.0.3:5002 data=127.0.0.3:5000");
}

TEST_F(PeerStacks, TransferCanBeRefused) {
    Connect();
    bob.reports.agrees = false;
    EXPECT_TRUE(alice.stack.Refer("c", "carol"));
    alice.Take("call c TransferRefused");
    EXPECT_FALSE(alice.stack.Refer("unknown", "carol"));
}

TEST_F(PeerStacks, AnotherInstanceTakesOverACall) {
    Connect();
    LoopbackClient laptop("bob", 4);
    const PeerNetwork& there = laptop.sbc.Own();
    bob.sbc.SetInstance("desk");
    laptop.Learn("bob", bob.sbc.Own());
    const std::string notice =
        "logout;instance=desk,params=" +
        Base64Encode(FormatString("bob|%s|127.0.0.4|%d|127.0.0.4|%d|0", StackClient::KeyMaterial("bob"),
                                  there.privatePort, there.publicPort));

    alice.stack.Options("bob", notice);
    alice.stack.Options("bob", "logout");
    Flush(alice, bob);
    EXPECT_FALSE(bob.Has("sweeping") || bob.Has("logged-out")) << "a buddy may not end our session";

    laptop.stack.Options("bob", notice);
    bob.Take("sweeping");
    EXPECT_FALSE(bob.sbc.HasPeer("alice"));
    EXPECT_EQ(bob.sbc.FindPeer("bob").value().network, there);
    laptop.stack.HandoffState(bob.stack.StateInfo({"c"}));
    bob.stack.Shutdown();

    laptop.Learn("alice", alice.sbc.Own());
    laptop.stack.P2PActive("alice", 1, "");
    laptop.Take("presence alice Online");
    laptop.stack.Handoff("c", {{.port = 6000}});
    alice.Take("call c PeerUpdate audio=127.0.0.4:6000");
    alice.stack.HandoffSucceeded("c", {{.port = 4010}});
    laptop.Take("call c HandoffAnswered audio=127.0.0.2:4010");

    laptop.stack.Handoff("c", {{.port = 6002}});
    alice.Take("call c PeerUpdate");
    alice.stack.RejectUpdate("c");
    laptop.Take("call c RequestFailed");
    laptop.stack.EndCall("c");
    alice.Take("call c Ended");
}

TEST_F(PeerStacks, PresenceTravelsInNoticesAndTheirAnswers) {
    bob.stack.SetPresenceText("Tea & <cake>");
    alice.stack.P2PActive("bob", 0, "");
    alice.Take("presence bob Tea & <cake>");
    // The notice is made again for our own new presence, not sent as it was before.
    alice.stack.SetPresenceText("Busy");
    alice.stack.P2PActive("bob", 0, "");
    bob.Take("presence alice Busy");
    alice.stack.P2PPresence("bob", "Away");
    bob.Take("presence alice Away");

    constexpr auto kTyping = "application/im-iscomposing+xml";
    bob.stack.SendIM("alice", "1", false, kTyping);
    alice.Take("message bob", kTyping);
    alice.stack.Options("bob", "signedout");
    bob.Take("presence alice Offline");
    const size_t open = bob.stack.OpenTransactions();
    bob.stack.SendIM("alice", "2", false, kTyping);
    EXPECT_LE(bob.stack.OpenTransactions(), open);

    bob.stack.SendIM("alice", "<b>hi</b>", false, "text/html");
    bob.Take("undelivered alice <b>hi</b>");
}

// The answer to a buddy's sign-out is sent before its route is forgotten, in the same turn: it must still find the
// route, or the buddy repeats its notice until it gives up.
TEST_F(PeerStacks, ABuddysSignOutIsAnsweredByTheRouteItIsAboutToLose) {
    alice.stack.Options("bob", "signedout");
    bob.Take("presence alice Offline");
    // Each wait is also the time that the answer has to arrive before the clock moves on.
    for (int repeat = 0; repeat < 4; ++repeat) {
        EXPECT_FALSE(Eventually([&] { return bob.Has("presence alice Offline"); }, 200ms)) << "the notice came again";

        alice.Pass(1s);
    }
}

TEST_F(PeerStacks, OnlyTheBuddyItselfEndsARelation) {
    alice.stack.Info("bob", "P-Subscription: deleted;id=carol\r\n");
    alice.stack.Info("bob", "P-Subscription: deleted;id=alice\r\n");
    EXPECT_EQ(bob.Take("removed"), "removed alice");
    EXPECT_EQ(bob.stack.GetPresence("alice"), "");

    alice.stack.P2PAccept("bob", "REJECTED");
    bob.Take("removed alice");
    EXPECT_TRUE(Eventually([&] { return !alice.sbc.HasPeer("bob"); }));
    bob.Pass(4s);
    EXPECT_TRUE(Eventually([&] { return !bob.sbc.HasPeer("alice"); }));
}

TEST_F(PeerStacks, EachFlushNeedsItsOwnCancellation) {
    alice.stack.ScheduleFlushPeer("bob");
    alice.stack.ScheduleFlushPeer("bob");
    alice.stack.CancelFlushPeer("bob");
    alice.Pass(2s);
    EXPECT_TRUE(Eventually([&] { return !alice.sbc.IsPeerDirect("bob"); }));
    EXPECT_EQ(alice.stack.GetPresence("bob"), "");
}

TEST_F(PeerStacks, BalanceIsAskedForPeriodicallyAndAfterATextMessage) {
    alice.stack.StartBalanceRequests("bob", "balance?", 600s);
    bob.Take("message alice text/plain balance?");
    alice.stack.SendTextMessage("bob", "sms", "text/plain");
    bob.Take("message alice text/plain sms");
    Flush(bob, alice);
    alice.Pass(2s);
    bob.Take("message alice text/plain balance?");
    alice.Pass(600s);
    bob.Take("message alice text/plain balance?");
}

TEST_F(PeerStacks, TablesEmptyThemselves) {
    Connect();
    alice.stack.EndCall("c");
    bob.Take("call c Ended");
    alice.stack.P2PEliminate("bob");
    bob.Take("removed alice");
    EXPECT_TRUE(Eventually([&] {
        alice.Pass(1s);
        // Only the timer that keeps the NAT open is left.
        return alice.stack.OpenTransactions() + bob.stack.OpenTransactions() == 0 && alice.stack.RunningTimers() == 1 &&
               bob.stack.RunningTimers() == 1;
    }));
}

}  // namespace
}  // namespace ilumerio::test
